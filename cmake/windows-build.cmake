# The Windows build: src/shell/win32 and the Windows halves of the platform modules, each with its
# GoogleTest executable run under wine. Included by the top-level CMakeLists.txt when WIN32.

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

# Unicode Windows interfaces, Windows 10 and later.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        WINVER=0x0A00)

# GoogleTest from Debian's sources (googletest), built for Windows.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)
enable_testing()

# bw_add_win32_test(<name> <sources>... [LOCK <resource>]): a GoogleTest executable over the
# Windows platform layer, listed and run under wine. Tests of one LOCK (a registry value, a named
# object of the session) never run at the same time.
function(bw_add_win32_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LOCK" "")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE bw_platform_win32 GTest::gmock GTest::gtest_main)
  set(properties TIMEOUT 120)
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

include(src/text/windows.cmake)
add_subdirectory(src/shell/win32)
include(src/net/windows.cmake)
