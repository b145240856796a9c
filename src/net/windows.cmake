# The HTTP client on Windows (WinHTTP) with the parts it shares with Linux's, and its test.
# Included by the Windows build (cmake/windows-build.cmake).
add_library(bw_net_win32 STATIC "${CMAKE_CURRENT_LIST_DIR}/net_win32.cpp"
                                "${CMAKE_CURRENT_LIST_DIR}/shared.cpp"
                                "${CMAKE_CURRENT_LIST_DIR}/charset.cpp")
target_include_directories(bw_net_win32 SYSTEM PUBLIC "${BW_HOST_HEADERS}")
target_compile_definitions(bw_net_win32 PRIVATE BW_VERSION="${BW_VERSION}")
target_link_libraries(bw_net_win32 PUBLIC bw_text_win32 Threads::Threads winhttp crypt32)

bw_add_win32_test(win32_net_test "${CMAKE_CURRENT_LIST_DIR}/net_win32_test.cpp")
target_link_libraries(win32_net_test PRIVATE bw_net_win32 ws2_32)
# Tests script requests with designated initializers; GCC 12 would flag every field they leave
# at its default.
target_compile_options(win32_net_test PRIVATE -Wno-missing-field-initializers)
