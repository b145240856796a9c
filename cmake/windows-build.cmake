# The Windows build's own set-up: what Debian gives for Linux as packages comes here from elsewhere.
# Included by the top-level CMakeLists.txt when WIN32, before the modules; each module's list then
# picks its Windows halves.

# Header-only libraries come from the build machine; a folder of links to them keeps the rest of
# /usr/include (Linux's C library headers) out of the cross compiler's search path.
set(BW_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${BW_HOST_HEADERS}")
foreach(header nlohmann asio asio.hpp)
  if(NOT EXISTS "/usr/include/${header}")
    message(FATAL_ERROR "/usr/include/${header} is missing (nlohmann-json3-dev, libasio-dev)")
  endif()
  file(CREATE_LINK "/usr/include/${header}" "${BW_HOST_HEADERS}/${header}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${BW_HOST_HEADERS}")
include_directories(SYSTEM "${BW_HOST_HEADERS}")

# Unicode Windows interfaces, Windows 10 and later.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        WINVER=0x0A00)

# Brotli's decoder and libsodium, built static from Debian's sources by scripts/windows-deps.sh.
set(BW_WINDOWS_DEPS "${CMAKE_SOURCE_DIR}/build/windows-deps" CACHE PATH
    "Where scripts/windows-deps.sh built Brotli and libsodium for Windows")
set(BW_BROTLI_PREFIX "${BW_WINDOWS_DEPS}/brotli-1.0.9")
set(BW_SODIUM_PREFIX "${BW_WINDOWS_DEPS}/libsodium-1.0.18")
foreach(library "${BW_BROTLI_PREFIX}/lib/libbrotlidec.a" "${BW_SODIUM_PREFIX}/lib/libsodium.a")
  if(NOT EXISTS "${library}")
    message(FATAL_ERROR "${library} is missing: run scripts/windows-deps.sh first")
  endif()
endforeach()
# The names the Linux build's pkg-config gives them, so that the modules link them alike.
add_library(PkgConfig::BROTLI STATIC IMPORTED)
set_target_properties(PkgConfig::BROTLI PROPERTIES
                      IMPORTED_LOCATION "${BW_BROTLI_PREFIX}/lib/libbrotlidec.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${BW_BROTLI_PREFIX}/include")
add_library(PkgConfig::SODIUM STATIC IMPORTED)
set_target_properties(PkgConfig::SODIUM PROPERTIES
                      IMPORTED_LOCATION "${BW_SODIUM_PREFIX}/lib/libsodium.a"
                      INTERFACE_INCLUDE_DIRECTORIES "${BW_SODIUM_PREFIX}/include"
                      INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC=1)

# Microsoft's WebView2 SDK, restored from NuGet by scripts/webview2-sdk.sh: its headers (over a
# shim for the one header name that differs in case from mingw-w64's) and its x64 loader, which is
# loaded at run time from beside the executable (its static library is MSVC's alone). The interface
# ids come from the header itself.
set(BW_WEBVIEW2_SDK "${BW_WINDOWS_DEPS}/webview2" CACHE PATH
    "Where scripts/webview2-sdk.sh put the WebView2 SDK's headers and loader")
if(NOT EXISTS "${BW_WEBVIEW2_SDK}/include/WebView2.h" OR
   NOT EXISTS "${BW_WEBVIEW2_SDK}/x64/WebView2Loader.dll")
  message(FATAL_ERROR "${BW_WEBVIEW2_SDK} has no WebView2 SDK: run scripts/webview2-sdk.sh first")
endif()
add_library(bw_webview2_sdk INTERFACE)
target_include_directories(bw_webview2_sdk SYSTEM INTERFACE "${BW_WEBVIEW2_SDK}/include"
                                                            "${CMAKE_SOURCE_DIR}/cmake/webview2-shim")
target_link_libraries(bw_webview2_sdk INTERFACE ole32 oleaut32 uuid)
# The loader that ships beside brindleway.exe.
configure_file("${BW_WEBVIEW2_SDK}/x64/WebView2Loader.dll" "${CMAKE_BINARY_DIR}/WebView2Loader.dll"
               COPYONLY)

# The pages are built here with Vite for this build's settings (cmake/pages.cmake) and embedded
# into a C++ table by the Linux build's embed_pages, run on the build machine
# (scripts/windows-tests.sh builds it first).
set(BW_HOST_EMBED_PAGES "${CMAKE_SOURCE_DIR}/build/tools/embed_pages/embed_pages" CACHE FILEPATH
    "The Linux build's embed_pages tool, run on the build machine")
if(NOT EXISTS "${BW_HOST_EMBED_PAGES}")
  message(FATAL_ERROR "${BW_HOST_EMBED_PAGES} is missing: build the default preset's embed_pages "
                      "target first")
endif()

# The text module on Windows: the UTF-8 decoder, the other charsets through the system's code pages,
# and UTF-16 and the system's error texts for the Windows API.
add_library(bw_text STATIC src/text/text.cpp src/text/charsets_win32.cpp src/text/text_win32.cpp)
target_include_directories(bw_text PUBLIC "${CMAKE_SOURCE_DIR}/src")

# GoogleTest from Debian's sources (googletest), built for Windows.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)
enable_testing()

# The modules' tests that do not run under wine, each with the reason: a test executable, one of its
# sources (relative to src/), or one case as <executable>:<Suite.Case>, then why.
set(BW_WINDOWS_LEFT_OUT
    net_test "scripts replies through the OpenSSL test server, which has no Windows build here"
    updater/updater_test.cpp "serves its releases from the OpenSSL test server"
    lcu_test "serves the League client from the OpenSSL test server"
    live_test "serves the live game from the OpenSSL test server"
    static_data_test "serves the CDN from the OpenSSL test server"
    app_test "serves the League client and the game from the OpenSSL test server"
    shell/core/processes_test.cpp "reads a made-up /proc"
    shell/core/single_instance_posix_test.cpp "is the Unix-socket instance; shell/win32/single_instance_test.cpp tests the Windows one"
    shell/core/folders_posix_test.cpp "holds the XDG rules; shell/win32/known_folders_test.cpp tests the known folders"
    shell/core/assets_test.cpp "compresses its pages with Brotli's encoder, which the Windows build leaves out"
    shell/core/shell_commands_test.cpp "points XDG_CONFIG_HOME at a private folder for the start-at-login entry, which on Windows is the user's Run key (shell/win32/autostart_test.cpp)"
    config/embedded_pages_test.cpp "compresses with Brotli's encoder and hashes with OpenSSL, neither built for Windows")

# bw_add_test(<name> <sources>... LINKS <libraries>... [EMULATOR <command>]): a module's GoogleTest
# executable, listed and run under wine (or under EMULATOR, which runs wine itself), without what
# BW_WINDOWS_LEFT_OUT leaves out.
function(bw_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EMULATOR" "LINKS")
  list(FIND BW_WINDOWS_LEFT_OUT ${name} left_out)
  if(NOT left_out EQUAL -1)
    return()
  endif()
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(sources "")
  foreach(source IN LISTS arg_UNPARSED_ARGUMENTS)
    list(FIND BW_WINDOWS_LEFT_OUT "${folder}/${source}" left_out)
    if(left_out EQUAL -1)
      list(APPEND sources ${source})
    endif()
  endforeach()
  set(cases "")
  foreach(entry IN LISTS BW_WINDOWS_LEFT_OUT)
    if(entry MATCHES "^${name}:(.+)$")
      list(APPEND cases "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LINKS} GTest::gmock GTest::gtest_main)
  if(arg_EMULATOR)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${arg_EMULATOR}")
  endif()
  set(filter "")
  if(cases)
    list(JOIN cases ":" cases)
    set(filter TEST_FILTER "-${cases}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES TIMEOUT 120 ${BW_GTEST_SKIPPED})
endfunction()

# The text module's test, beside its Windows library above.
bw_add_test(text_test src/text/text_test.cpp LINKS bw_text nlohmann_json::nlohmann_json)
bw_add_test(win32_text_test src/text/text_win32_test.cpp LINKS bw_text)

# bw_add_win32_test(<name> <sources>... [LOCK <resource>] [TIMEOUT <seconds>]
#                   [EMULATOR <command>]): a GoogleTest executable over the Windows platform layer,
# listed and run under wine (or under EMULATOR, which runs wine itself), each case within 120 s
# unless TIMEOUT says otherwise. Tests of one LOCK (a registry value, a named object of the session)
# never run at the same time.
function(bw_add_win32_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LOCK;TIMEOUT;EMULATOR" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE bw_platform_win32 GTest::gmock GTest::gtest_main)
  if(arg_EMULATOR)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${arg_EMULATOR}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(properties TIMEOUT ${arg_TIMEOUT} ${BW_GTEST_SKIPPED})
  if(arg_LOCK)
    list(APPEND properties RESOURCE_LOCK ${arg_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()

# bw_add_win32_program(<name> <sources>...): one of the program's own Windows executables, with a
# wide-character entry point (wmain or wWinMain).
function(bw_add_win32_program name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -municode)
  target_link_libraries(${name} PRIVATE bw_platform_win32)
endfunction()

include(src/config/resources.cmake)
enable_language(RC)
