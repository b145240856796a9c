# The text module on Windows: the UTF-8 decoder, the other charsets through the system's code
# pages, and UTF-16 and the system's error texts for the Windows API. Included by the Windows build
# (cmake/windows-build.cmake).
add_library(bw_text_win32 STATIC "${CMAKE_CURRENT_LIST_DIR}/text.cpp"
                                 "${CMAKE_CURRENT_LIST_DIR}/charsets_win32.cpp"
                                 "${CMAKE_CURRENT_LIST_DIR}/text_win32.cpp")
target_include_directories(bw_text_win32 PUBLIC "${CMAKE_SOURCE_DIR}/src")

bw_add_win32_test(win32_text_test "${CMAKE_CURRENT_LIST_DIR}/text_win32_test.cpp")
target_link_libraries(win32_text_test PRIVATE bw_text_win32)
