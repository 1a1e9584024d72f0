# Runs "vellicor-lng-template" as the build and a translator do: "--help" and unknown options
# print the usage and write nothing; a file name gets the template. EMULATOR runs a
# cross-built tool (Wine), empty otherwise.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${TOOL} --help WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "^usage: vellicor-lng-template OUTPUT.lng")
  message(FATAL_ERROR "--help exited with ${result} and printed '${out}' '${err}'")
endif()
foreach(args "-x" "--output=a.lng" "a.lng;b.lng" "")
  execute_process(COMMAND ${EMULATOR} ${TOOL} ${args} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result
                  OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT result EQUAL 2 OR NOT err MATCHES "^usage:")
    message(FATAL_ERROR "'${args}' exited with ${result}, not 2 with the usage: '${err}'")
  endif()
endforeach()
file(GLOB written ${WORK}/*)
if(written)
  message(FATAL_ERROR "the usage runs wrote ${written}")
endif()
execute_process(COMMAND ${EMULATOR} ${TOOL} ./-x.lng WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result)
file(STRINGS ${WORK}/-x.lng entry REGEX "^STR18 = Error! Project not Valid")
if(NOT result EQUAL 0 OR NOT entry)
  message(FATAL_ERROR "writing ./-x.lng exited with ${result} and gave '${entry}'")
endif()
file(REMOVE_RECURSE ${WORK})
