# Bank 2: the NMEA listener records, compiled from "NMEA_0183_Set_Access.xml".
add_library(vellicor_nmea_bank STATIC nmea_bank.cpp)
target_include_directories(vellicor_nmea_bank PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vellicor_nmea_bank PUBLIC vellicor_base vellicor_nmea PRIVATE vellicor_warnings)
# The bank's interface names the parameter bank's record.
if(TARGET vellicor_parameter_bank)
  target_link_libraries(vellicor_nmea_bank PUBLIC vellicor_parameter_bank)
endif()

vellicor_add_test(NAME vellicor_nmea_bank_tests
  SOURCES tests/nmea_bank_test.cpp
  LIBS vellicor_nmea_bank)
