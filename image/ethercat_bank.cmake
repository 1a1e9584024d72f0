# Bank 3: the EtherCAT variables, compiled from the Slave To Master table.
add_library(vellicor_ethercat_bank STATIC ${CMAKE_CURRENT_LIST_DIR}/ethercat_bank.cpp)
target_include_directories(vellicor_ethercat_bank PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vellicor_ethercat_bank PUBLIC vellicor_base PRIVATE vellicor_ethercat
                      vellicor_warnings)

vellicor_add_test(NAME vellicor_ethercat_bank_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ethercat_bank_test.cpp
  LIBS vellicor_ethercat_bank vellicor_ethercat)
