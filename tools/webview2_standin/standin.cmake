# The stand-in WebView2 runtime of the Windows tests (standin.cpp): a WebView2Loader.dll of our own
# in build/windows/standin/, where a copy of brindleway.exe loads it as it loads the real loader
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
add_library(bw_webview2_standin SHARED "${CMAKE_CURRENT_LIST_DIR}/standin.cpp"
                                       "${BW_STANDIN_GENERATED}/standin_stubs.h")
set_target_properties(bw_webview2_standin PROPERTIES OUTPUT_NAME WebView2Loader PREFIX ""
                      RUNTIME_OUTPUT_DIRECTORY "${BW_STANDIN_DIR}")
target_include_directories(bw_webview2_standin PRIVATE "${BW_STANDIN_GENERATED}"
                                                       "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(bw_webview2_standin PRIVATE bw_webview2_sdk nlohmann_json::nlohmann_json)
target_link_options(bw_webview2_standin PRIVATE -static -static-libgcc -static-libstdc++)
