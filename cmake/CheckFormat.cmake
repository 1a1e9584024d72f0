# Checks (or, with -DFIX=ON, applies) the .clang-format style on every C++ source of the tree:
#   cmake -DROOT=<source dir> -DCLANG_FORMAT=<program> [-DFIX=ON] -P CheckFormat.cmake
# Build folders and hidden folders are not sources.
if(NOT CLANG_FORMAT)
  message("Format check skipped: clang-format is not installed")
  return()
endif()
# Only the top-level source folders are walked: build folders can hold a whole Wine prefix.
file(GLOB top_entries RELATIVE "${ROOT}" "${ROOT}/*")
set(sources "")
foreach(entry IN LISTS top_entries)
  if(entry MATCHES "^(build|\\.)" OR NOT IS_DIRECTORY "${ROOT}/${entry}")
    continue()
  endif()
  file(GLOB_RECURSE found "${ROOT}/${entry}/*.cpp" "${ROOT}/${entry}/*.hpp")
  list(APPEND sources ${found})
endforeach()
if(FIX)
  execute_process(COMMAND "${CLANG_FORMAT}" -i ${sources} RESULT_VARIABLE result)
else()
  execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
                  RESULT_VARIABLE result ERROR_VARIABLE output)
endif()
if(NOT result EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" findings "${output}")
  list(JOIN findings "\n" findings)
  message(FATAL_ERROR "Sources not formatted with .clang-format (run the target 'format'):\n"
                      "${findings}")
endif()
