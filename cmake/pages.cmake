# The pages, built with Vite (pages/vite.config.ts) into a build folder, each build with the
# deployment settings module it wrote (bw_configure_deployment) in place of the committed
# pages/src/shared/host/deployment.ts. Included by the top-level CMakeLists.txt, in both builds.
find_program(NPM npm REQUIRED)

file(GLOB_RECURSE BW_PAGE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/pages/src/*")
file(GLOB BW_PAGE_ENTRIES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/pages/*.html")
list(APPEND BW_PAGE_SOURCES ${BW_PAGE_ENTRIES} "${CMAKE_SOURCE_DIR}/pages/vite.config.ts")

# bw_add_pages(<target> <deployment.ts> <folder> [TYPECHECK] [AFTER <target>...]): the target that
# builds the real pages for the given settings into <folder> (its index.html is the output).
# TYPECHECK runs tsc over the pages first (once per build is enough: the sources are the same);
# AFTER orders the Vite run after those targets', so that two runs never overlap.
function(bw_add_pages target settings folder)
  cmake_parse_arguments(PARSE_ARGV 3 arg "TYPECHECK" "" "AFTER")
  set(typecheck "")
  if(arg_TYPECHECK)
    set(typecheck COMMAND "${NPM}" exec -- tsc --noEmit)
  endif()
  add_custom_command(
    OUTPUT "${folder}/index.html"
    ${typecheck}
    COMMAND "${CMAKE_COMMAND}" -E env "BW_PAGES_SETTINGS=${settings}"
            "${NPM}" exec -- vite build --mode deployment --outDir "${folder}" --emptyOutDir
            --logLevel warn
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/pages"
    DEPENDS ${BW_PAGE_SOURCES} "${settings}"
    COMMENT "Building the pages with Vite into ${folder}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${folder}/index.html")
  if(arg_AFTER)
    add_dependencies(${target} ${arg_AFTER})
  endif()
endfunction()
