# Installs the build into a fresh PREFIX and starts both programs from there, then (as root)
# checks the package's setup for a team:
#   cmake -DBUILD=<build dir> -DPREFIX=<folder> -DUI=ON|OFF -DPOSTINST=<postinst>
#         -DPING_SYSCTL_FILE=<drop-in name> -DFIXTURE=<configuration> -P InstallTest.cmake
# The configurator runs offscreen for a few seconds: it must still be running then (it started
# and waits for the user) and have laid out its workspace beside itself.
function(install_into folder)
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${folder}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${errors}")
  endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
install_into("${PREFIX}")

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

# The package's setup for a team, as root only: POSTINST configures a system rooted in a folder
# (DPKG_ROOT) where the group vellicor exists; two members of it (other users, umask 022) then
# build one configuration in turn, and a member's echo to 127.0.0.1 is answered through the
# ICMP range the package sets, in a network namespace of its own.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  message(STATUS "The team setup is checked only as root")
  return()
endif()
foreach(tool setpriv unshare ip sysctl stat)
  find_program(tool_${tool} ${tool} PATHS /usr/sbin /sbin)
  if(NOT tool_${tool})
    message(FATAL_ERROR "The team setup check needs ${tool}")
  endif()
endforeach()
set(team 65532)
set(first 65531)
set(second 65530)
set(system "${PREFIX}-system")
set(folder "${system}/opt/vellicor")
file(REMOVE_RECURSE "${system}")
install_into("${folder}")
file(WRITE "${system}/etc/group" "vellicor:x:${team}:\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DPKG_ROOT=${system} sh "${POSTINST}" configure
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "postinst configure failed (${result}):\n${output}")
endif()

function(expect_mode path mode)
  execute_process(COMMAND ${tool_stat} -c "%a %g" "${path}" OUTPUT_VARIABLE found
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT found STREQUAL "${mode} ${team}")
    message(FATAL_ERROR "${path}: mode and group \"${found}\", not \"${mode} ${team}\"")
  endif()
endfunction()
# Runs the command as the member `member` of the team with umask 022 (in `netns`, a fresh
# network namespace, after running `before` there); sets `result`, `out` and `err`.
function(as_member member)
  cmake_parse_arguments(M "" "BEFORE" "COMMAND" ${ARGN})
  set(command ${tool_setpriv} --reuid=${member} --regid=${member} --groups=${team}
              sh -c "umask 022 && exec \"$@\"" member ${M_COMMAND})
  if(M_BEFORE)
    set(command ${tool_unshare} --net sh -c "${tool_ip} link set lo up && ${M_BEFORE} && exec \"$@\""
                namespace ${command})
  endif()
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${folder}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result "${result}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
function(expect_success what)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}${err}")
  endif()
endfunction()

foreach(entry "" /MASTER /PROJECTS /LANGUAGE)
  expect_mode("${folder}${entry}" 2775)
endforeach()
expect_mode("${folder}/LANGUAGE/English.lng" 664)
file(READ_SYMLINK "${system}/usr/bin/vellicor-cli" target)
if(NOT target STREQUAL "/opt/vellicor/vellicor-cli")
  message(FATAL_ERROR "/usr/bin/vellicor-cli links to ${target}")
endif()
set(ping_conf "${system}/etc/sysctl.d/${PING_SYSCTL_FILE}")
file(READ "${ping_conf}" conf)
if(NOT conf MATCHES "\nnet.ipv4.ping_group_range = ${team} ${team}\n")
  message(FATAL_ERROR "${ping_conf} does not admit the group:\n${conf}")
endif()

# A configuration folder as the configurator's New makes it there (tested in the files layer).
set(conf_dir "${folder}/PROJECTS/Line1")
file(COPY "${FIXTURE}/" DESTINATION "${conf_dir}")
execute_process(COMMAND chgrp -R ${team} "${conf_dir}")
execute_process(COMMAND chmod -R g+w "${conf_dir}")
execute_process(COMMAND chmod 2775 "${conf_dir}")

as_member(${first} COMMAND ./vellicor-cli build PROJECTS/Line1)
expect_success("The first member's build")
as_member(${first} COMMAND ./vellicor-cli esi PROJECTS/Line1 PROJECTS/Line1/ESI.xml)
expect_success("The first member's ESI file")
expect_mode("${conf_dir}/bin" 2775)
expect_mode("${conf_dir}/bin/bank1.bin" 664)
expect_mode("${conf_dir}/ESI.xml" 664)
as_member(${second} COMMAND ./vellicor-cli build PROJECTS/Line1)
expect_success("The second member's build over the first one's banks")
as_member(${second} COMMAND ./vellicor-cli esi PROJECTS/Line1 PROJECTS/Line1/ESI.xml)
expect_success("The second member's ESI file over the first one's")
as_member(${second} COMMAND cp LANGUAGE/English.lng LANGUAGE/Deutsch.lng)
expect_success("A new language file by a member")

# Without the range the member's echo is refused (837); with it the device answers, and the
# update ends with 931 as the updater is not installed. The configuration alone: the package's
# MASTER holds no firmware image, which update never sends without.
as_member(${second} BEFORE true COMMAND ./vellicor-cli update PROJECTS/Line1 --ip 127.0.0.1
                                        --option 2)
if(NOT out MATCHES "echo failed")
  message(FATAL_ERROR "A member's echo without the range:\n${out}${err}")
endif()
as_member(${second} BEFORE "${tool_sysctl} -q -p '${ping_conf}'"
          COMMAND ./vellicor-cli update PROJECTS/Line1 --ip 127.0.0.1 --option 2)
if(NOT out MATCHES "updater not started" OR NOT err MATCHES "Error! The program cannot be started: ")
  message(FATAL_ERROR "A member's update through the package's range (${result}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${system}")
