# Links the probe against the module and the dependency, which must work, then without the
# dependency, which must fail with the dependency's symbols missing.
#   cmake -DCXX=... [-DLINK_OPTIONS=<options>] -DPROBE=<object> -DMODULE=<archive>
#         -DDEPENDENCY=<archive> -DMISSING=<symbol text> -DOUT=<file> -P link_removed.cmake
execute_process(COMMAND "${CXX}" ${LINK_OPTIONS} "${PROBE}" "${MODULE}" "${DEPENDENCY}" -o "${OUT}"
                RESULT_VARIABLE linked OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT linked EQUAL 0)
  message(FATAL_ERROR "the probe does not link even with its dependency:\n${output}")
endif()
execute_process(COMMAND "${CXX}" ${LINK_OPTIONS} "${PROBE}" "${MODULE}" -o "${OUT}"
                RESULT_VARIABLE linked OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE "${OUT}")
if(linked EQUAL 0)
  message(FATAL_ERROR "the probe linked without ${DEPENDENCY}")
endif()
string(FIND "${output}" "${MISSING}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the link failed, but not for want of ${MISSING}:\n${output}")
endif()
message(STATUS "without its dependency the module fails to link, missing ${MISSING}")
