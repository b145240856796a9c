# The executable's Windows resources: icon group 32512, version information and manifest, in
# ${BW_WINDOWS_RESOURCES} (a resource script for windres or rc). Included by the Windows build.
set(BW_ICON_ICO "${CMAKE_SOURCE_DIR}/icons/icon.ico")
set(BW_MANIFEST "${CMAKE_SOURCE_DIR}/src/config/brindleway.manifest")
configure_file("${CMAKE_SOURCE_DIR}/src/config/brindleway.rc.in"
               "${BW_GENERATED_DIR}/config/brindleway.rc" @ONLY)
set(BW_WINDOWS_RESOURCES "${BW_GENERATED_DIR}/config/brindleway.rc")
set_source_files_properties("${BW_WINDOWS_RESOURCES}" PROPERTIES
                            OBJECT_DEPENDS "${BW_ICON_ICO};${BW_MANIFEST}")
