# The stand-in WebView2 runtimes of the Windows tests (standin.cpp, and chromium.cpp below, over
# the objects both make, objects.h). The first: a WebView2Loader.dll of our own
# in build-windows/standin/, where a copy of brindleway.exe loads it as it loads the real loader
# beside itself. Included by the top-level list in the Windows build only.
set(BW_STANDIN_DIR "${CMAKE_BINARY_DIR}/standin")
set(BW_STANDIN_GENERATED "${CMAKE_BINARY_DIR}/generated/standin")
# Every interface whose objects the stand-in makes, each with all its methods stubbed.
set(BW_STANDIN_INTERFACES
    ICoreWebView2Environment ICoreWebView2Controller2 ICoreWebView2 ICoreWebView2Settings3
    ICoreWebView2NavigationStartingEventArgs ICoreWebView2NavigationCompletedEventArgs
    ICoreWebView2WebMessageReceivedEventArgs ICoreWebView2NewWindowRequestedEventArgs
    ICoreWebView2PermissionRequestedEventArgs ICoreWebView2ProcessFailedEventArgs
    ICoreWebView2WebResourceRequest ICoreWebView2WebResourceResponse
    ICoreWebView2WebResourceRequestedEventArgs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT "${BW_STANDIN_GENERATED}/standin_stubs.h"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${BW_STANDIN_GENERATED}"
  COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/stubs.py"
          "${BW_WEBVIEW2_SDK}/include/WebView2.h" "${BW_STANDIN_GENERATED}/standin_stubs.h"
          ${BW_STANDIN_INTERFACES}
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/stubs.py" "${BW_WEBVIEW2_SDK}/include/WebView2.h"
  COMMENT "Writing the stand-in WebView2 runtime's stubs")
add_library(bw_webview2_standin SHARED "${CMAKE_CURRENT_LIST_DIR}/standin.cpp" "${CMAKE_CURRENT_LIST_DIR}/objects.h"
                                       "${BW_STANDIN_GENERATED}/standin_stubs.h")
set_target_properties(bw_webview2_standin PROPERTIES OUTPUT_NAME WebView2Loader PREFIX ""
                      RUNTIME_OUTPUT_DIRECTORY "${BW_STANDIN_DIR}")
target_include_directories(bw_webview2_standin PRIVATE "${BW_STANDIN_GENERATED}"
                                                       "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(bw_webview2_standin PRIVATE bw_webview2_sdk nlohmann_json::nlohmann_json)
target_link_options(bw_webview2_standin PRIVATE -static -static-libgcc -static-libstdc++)

# The second stand-in (chromium.cpp): the same entry points over a headless Chromium that the
# test's driver (chromium_driver.mjs) runs, in build-windows/chromium/ beside brindleway.exe built
# for the simulated League: its addresses, and the pages built here for them.
set(BW_CHROMIUM_DIR "${CMAKE_BINARY_DIR}/chromium")
add_library(bw_webview2_chromium SHARED "${CMAKE_CURRENT_LIST_DIR}/chromium.cpp"
                                        "${CMAKE_CURRENT_LIST_DIR}/objects.h"
                                        "${BW_STANDIN_GENERATED}/standin_stubs.h")
set_target_properties(bw_webview2_chromium PROPERTIES OUTPUT_NAME WebView2Loader PREFIX ""
                      RUNTIME_OUTPUT_DIRECTORY "${BW_CHROMIUM_DIR}"
                      ARCHIVE_OUTPUT_DIRECTORY "${BW_CHROMIUM_DIR}")
target_include_directories(bw_webview2_chromium PRIVATE "${BW_STANDIN_GENERATED}"
                                                        "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(bw_webview2_chromium PRIVATE bw_webview2_sdk nlohmann_json::nlohmann_json
                                                   ws2_32 crypt32)
target_link_options(bw_webview2_chromium PRIVATE -static -static-libgcc -static-libstdc++)

include("${CMAKE_SOURCE_DIR}/tests/e2e/fake_origins.cmake")
set(BW_FAKE_GENERATED "${CMAKE_BINARY_DIR}/generated/fake")
set(BW_FAKE_PAGES "${BW_FAKE_GENERATED}/pages")
bw_configure_deployment("${BW_FAKE_GENERATED}/settings.cpp" "${BW_FAKE_GENERATED}/deployment.ts"
                        ${BW_FAKE_ORIGINS})
bw_add_pages(bw_fake_pages "${BW_FAKE_GENERATED}/deployment.ts" "${BW_FAKE_PAGES}" AFTER pages)
add_custom_command(
  OUTPUT "${BW_FAKE_GENERATED}/pages_table.cpp"
  COMMAND "${BW_HOST_EMBED_PAGES}" pages "${BW_FAKE_PAGES}" "${BW_FAKE_GENERATED}/pages_table.cpp"
  DEPENDS "${BW_HOST_EMBED_PAGES}" bw_fake_pages "${BW_FAKE_PAGES}/index.html"
  COMMENT "Embedding the pages built for the simulated League"
  VERBATIM)
add_library(bw_fake_pages_table OBJECT "${BW_FAKE_GENERATED}/pages_table.cpp"
                                       "${BW_FAKE_GENERATED}/settings.cpp")
target_link_libraries(bw_fake_pages_table PUBLIC bw_config)
add_executable(brindleway-fake WIN32 "${CMAKE_SOURCE_DIR}/src/main_win32.cpp"
                                     "${BW_WINDOWS_RESOURCES}")
target_link_options(brindleway-fake PRIVATE -municode)
target_link_libraries(brindleway-fake PRIVATE bw_program bw_fake_pages_table bw_shell_win32)
set_target_properties(brindleway-fake PROPERTIES OUTPUT_NAME brindleway
                      RUNTIME_OUTPUT_DIRECTORY "${BW_CHROMIUM_DIR}")
