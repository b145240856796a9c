# bw_install_desktop_entry(<entry> <bindir> <applications> <stage>): installs the menu entry
# <entry> (written at configure time, its command the bare program name) into <applications>
# below the install prefix, with the command that starts the program installed into <bindir>;
# <stage> is a folder of the build's for the entry as installed. Run by `cmake --install` and
# CPack, once the prefix is known.
#
# Below /usr (the Debian package's prefix) the bare name stays: /usr/bin is on every PATH.
# Elsewhere (~/.local, /opt/...) the entry names the program by its full path, since the prefix's
# bin folder need not be on PATH: ~/.local/bin is not on a fresh account's.
function(bw_install_desktop_entry entry bindir applications stage)
  get_filename_component(name "${entry}" NAME)
  file(READ "${entry}" text)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(program "${CMAKE_INSTALL_PREFIX}/${bindir}/brindleway")
    if(program MATCHES "[\n\r\t]")
      message(FATAL_ERROR "a menu entry cannot name a program whose path holds a control "
                          "character: ${program}")
    endif()
    # Exec's quoting in a desktop entry: an argument with a reserved character is quoted, with
    # ", `, $ and \ escaped inside; the value's own escapes then double every backslash, and
    # a % is written %%.
    set(exec "${program}")
    if(exec MATCHES "[ \"'\\\\><~|&;$*?#()`]")
      string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
      set(exec "\"${exec}\"")
    endif()
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "%" "%%" exec "${exec}")
    string(REPLACE "\nExec=brindleway\n" "\nExec=${exec}\n" text "${text}")
  endif()
  file(WRITE "${stage}/${name}" "${text}")
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${applications}" TYPE FILE
       FILES "${stage}/${name}")
endfunction()
