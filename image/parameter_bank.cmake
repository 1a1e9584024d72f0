# Bank 1: the parameter bank and the EtherCAT identity, from "ParGen.xml".
add_library(vellicor_parameter_bank STATIC ${CMAKE_CURRENT_LIST_DIR}/parameter_bank.cpp)
target_include_directories(vellicor_parameter_bank PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vellicor_parameter_bank PUBLIC vellicor_comm vellicor_base
                      PRIVATE vellicor_warnings)

vellicor_add_test(NAME vellicor_parameter_bank_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/parameter_bank_test.cpp
  LIBS vellicor_parameter_bank)
