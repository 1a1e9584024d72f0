# Installs the build into a fresh PREFIX and starts both programs from there:
#   cmake -DBUILD=<build dir> -DPREFIX=<folder> -DUI=ON|OFF -P InstallTest.cmake
# The configurator runs offscreen for a few seconds: it must still be running then (it started
# and waits for the user) and have laid out its workspace beside itself.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

set(expected vellicor-cli LANGUAGE/English.lng LANGUAGE/English.bmp LANGUAGE/DefaultFlag.bmp)
if(UI)
  list(APPEND expected vellicor vellicor.desktop vellicor.svg)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "The program folder lacks ${file}")
  endif()
endforeach()
file(GLOB master_files "${PREFIX}/MASTER/*")
if(NOT IS_DIRECTORY "${PREFIX}/MASTER" OR master_files)
  message(FATAL_ERROR "The program folder needs an empty MASTER folder")
endif()

execute_process(COMMAND "${PREFIX}/vellicor-cli" --help RESULT_VARIABLE result
                OUTPUT_VARIABLE usage ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT usage MATCHES "vellicor-cli build CONFIG_DIR")
  message(FATAL_ERROR "vellicor-cli --help from the program folder: ${result}\n${usage}${errors}")
endif()

if(UI)
  file(STRINGS "${PREFIX}/vellicor.desktop" exec REGEX "^Exec=")
  if(NOT exec STREQUAL "Exec=\"${PREFIX}/vellicor\"")
    message(FATAL_ERROR "The desktop entry does not start the installed program: ${exec}")
  endif()
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND "${PREFIX}/vellicor" TIMEOUT 3 RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result MATCHES "timeout")
    message(FATAL_ERROR "The configurator ended at once (${result}):\n${output}")
  endif()
  if(NOT IS_DIRECTORY "${PREFIX}/PROJECTS" OR NOT IS_DIRECTORY "${PREFIX}/MASTER")
    message(FATAL_ERROR "The configurator did not lay out its workspace in ${PREFIX}")
  endif()
endif()
