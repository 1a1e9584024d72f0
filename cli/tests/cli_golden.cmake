# Runs the real vellicor-cli on copies of the golden configurations in a folder with a name
# beyond ASCII and compares what it writes with the golden files byte for byte:
#   cmake -DCLI=<emulator;program> -DGOLDEN=<image/testdata/golden> -DWORK=<folder>
#         -DWINDOWS=ON|OFF [-DHOST_CLI=<the build platform's vellicor-cli>] -P cli_golden.cmake
# "build" gets the configuration's full path (on Windows as Windows names it, "Z:\..."), "esi"
# relative paths. The update script names full paths, so it is compared with the script of
# HOST_CLI (when given) with the paths of both put in one form.
cmake_minimum_required(VERSION 3.25)
set(ENV{LC_ALL} C.UTF-8) # one number format; Wine takes the arguments as UTF-8

list(GET CLI -1 program)
get_filename_component(program_dir "${program}" DIRECTORY)
set(folder_name "Zählerstand Ω €")
set(folder "${WORK}/${folder_name}")

# The path as the program's platform names it: Wine shows the root of the file system as Z:.
function(native_path path out)
  if(WINDOWS)
    string(REPLACE "/" "\\" path "${path}")
    set(path "Z:${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(run)
  cmake_parse_arguments(R "" "WORKING_DIRECTORY" "COMMAND" ${ARGN})
  if(NOT R_WORKING_DIRECTORY)
    set(R_WORKING_DIRECTORY "${WORK}")
  endif()
  execute_process(COMMAND ${R_COMMAND} WORKING_DIRECTORY "${R_WORKING_DIRECTORY}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${R_COMMAND} exited with ${result}:\n${out}${err}")
  endif()
endfunction()

function(expect_same_file actual expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${expected}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${actual} differs from ${expected}")
  endif()
endfunction()

# The script's text with the firmware's and the banks' folders written as PROGRAM and CONF.
function(script_in_one_form file program_folder conf_folder separator out)
  file(READ "${file}" text)
  string(REPLACE "${program_folder}${separator}MASTER${separator}" "PROGRAM/MASTER/" text "${text}")
  string(REPLACE "${conf_folder}${separator}bin${separator}" "CONF/bin/" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
# script refuses to name a firmware image that is not there: a stand-in beside each program for
# this run, unless its folder holds one already.
set(firmware_made "")
set(program_dirs "${program_dir}")
if(HOST_CLI)
  get_filename_component(host_dir "${HOST_CLI}" DIRECTORY)
  list(APPEND program_dirs "${host_dir}")
endif()
foreach(dir IN LISTS program_dirs)
  if(NOT EXISTS "${dir}/MASTER/Img4512A.sim")
    file(WRITE "${dir}/MASTER/Img4512A.sim" "firmware")
    list(APPEND firmware_made "${dir}/MASTER/Img4512A.sim")
  endif()
endforeach()
foreach(config line_a line_b)
  file(COPY "${GOLDEN}/${config}/" DESTINATION "${folder}/${config}" PATTERN expected EXCLUDE)
  native_path("${folder}/${config}" full)

  run(COMMAND ${CLI} build "${full}")
  foreach(bank bank1 bank2 bank3)
    expect_same_file("${folder}/${config}/bin/${bank}.bin" "${GOLDEN}/${config}/expected/${bank}.bin")
  endforeach()

  set(relative "${folder_name}/${config}")
  if(WINDOWS)
    string(REPLACE "/" "\\" relative "${relative}")
  endif()
  run(COMMAND ${CLI} esi "${relative}" "${config} Ω ESI.xml")
  expect_same_file("${WORK}/${config} Ω ESI.xml" "${GOLDEN}/${config}/expected/ESI.xml")

  set(script "${WORK}/${config} script.xml")
  run(COMMAND ${CLI} script "${full}" "${script}" --ip 127.0.0.1 --option 0 --read-back 1)
  native_path("${program_dir}" native_program_dir)
  set(separator "/")
  if(WINDOWS)
    set(separator "\\")
  endif()
  file(READ "${script}" text)
  foreach(file_name "${native_program_dir}${separator}MASTER${separator}Img4512A.sim"
                    "${full}${separator}bin${separator}bank1.bin")
    string(FIND "${text}" "<Ope_FileName>${file_name}</Ope_FileName>" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "The update script does not name ${file_name}:\n${text}")
    endif()
  endforeach()
  if(HOST_CLI)
    set(host_script "${WORK}/${config} host script.xml")
    run(COMMAND "${HOST_CLI}" script "${folder}/${config}" "${host_script}" --ip 127.0.0.1
                --option 0 --read-back 1)
    get_filename_component(host_program_dir "${HOST_CLI}" DIRECTORY)
    script_in_one_form("${script}" "${native_program_dir}" "${full}" "${separator}" mine)
    script_in_one_form("${host_script}" "${host_program_dir}" "${folder}/${config}" "/" theirs)
    if(NOT mine STREQUAL theirs)
      message(FATAL_ERROR "The update scripts differ beyond the paths' form:\n${mine}\n${theirs}")
    endif()
  endif()
endforeach()
if(firmware_made)
  file(REMOVE ${firmware_made})
endif()
file(REMOVE_RECURSE "${WORK}")
