# Fails when one of the programs names a library matching PATTERN among the libraries the system
# loads with it:
#   cmake -DREADELF=<readelf> -DPATTERN=<regex> -DPROGRAMS=<program;...> -P CheckNotLinked.cmake
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${READELF} -d ${program} RESULT_VARIABLE result OUTPUT_VARIABLE dynamic
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf -d ${program}: ${errors}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
  foreach(line IN LISTS needed)
    if(line MATCHES "${PATTERN}")
      message(FATAL_ERROR "${program} is linked against ${line}")
    endif()
  endforeach()
endforeach()
