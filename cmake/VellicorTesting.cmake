# vellicor_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest executable whose cases CTest lists one by one.
function(vellicor_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main vellicor_warnings)
  target_compile_definitions(${T_NAME} PRIVATE
    VELLICOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELLICOR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
  if(CMAKE_CROSSCOMPILING)
    # One test per program, run through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()
