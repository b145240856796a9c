# Holds the committed deployment settings of the pages against those the default build writes
# (CTest's pages_deployment_default); on a difference, shows it and how to bring them in line.
#   cmake -DCOMMITTED=pages/src/shared/host/deployment.ts -DWRITTEN=<build>/generated/default/deployment.ts
#         -P compare-deployment.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}" "${WRITTEN}"
                RESULT_VARIABLE differ)
if(differ)
  execute_process(COMMAND diff -u "${COMMITTED}" "${WRITTEN}" OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "${COMMITTED} is not what the default build writes:\n${difference}\n"
                      "Bring it in line: cp ${WRITTEN} ${COMMITTED}")
endif()
