# The image build: ties the three banks together and writes the bank files.
add_library(vellicor_image STATIC ${CMAKE_CURRENT_LIST_DIR}/image_build.cpp)
target_include_directories(vellicor_image PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vellicor_image
  PUBLIC vellicor_base vellicor_parameter_bank vellicor_nmea_bank vellicor_ethercat_bank
  PRIVATE vellicor_warnings)

vellicor_add_test(NAME vellicor_image_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/image_build_test.cpp
  LIBS vellicor_image)
