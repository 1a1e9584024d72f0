# The installed program folder and its packages.
#
# The programs keep their workspace ("MASTER", "PROJECTS", "LANGUAGE", "Vellicor.xml") beside
# the program file, so an installation is one self-contained folder: the two programs, the
# "LANGUAGE" folder, an empty "MASTER" for the firmware image, a desktop entry and an icon.
# Packages install it as /opt/vellicor.
set(VELLICOR_PACKAGE_FOLDER /opt/vellicor)
if(NOT WIN32 AND CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${VELLICOR_PACKAGE_FOLDER} CACHE PATH "The program folder" FORCE)
endif()

install(DIRECTORY DESTINATION MASTER)

set(CPACK_PACKAGE_NAME vellicor)
set(CPACK_PACKAGE_VENDOR "Tessaro")
set(CPACK_PACKAGE_CONTACT "Tessaro <support@tessaro.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Configurator of the CX4512A converter from NMEA 0183 to EtherCAT slave process data")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Every package holds the one folder under the name it is installed as, which the desktop entry
# names: both packages unpack to /opt/vellicor.
set(CPACK_PACKAGING_INSTALL_PREFIX ${VELLICOR_PACKAGE_FOLDER})
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${VELLICOR_PACKAGE_FOLDER})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The version query loads libcurl when it first runs (the programs are not linked against it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libcurl4)
# The drop-in that admits the group to unprivileged ICMP sockets; it sorts early, so that any
# other setting of the key wins over it.
set(VELLICOR_PING_SYSCTL_FILE 10-vellicor-ping.conf)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/postinst.in ${CMAKE_BINARY_DIR}/deb/postinst @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb/prerm.in ${CMAKE_BINARY_DIR}/deb/prerm @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/deb/postinst ${CMAKE_BINARY_DIR}/deb/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The installed folder, started from where it lies (on the build's own platform).
if(NOT CMAKE_CROSSCOMPILING)
  add_test(NAME install_and_start
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install_test
                   -DUI=${VELLICOR_BUILD_UI} -DPOSTINST=${CMAKE_BINARY_DIR}/deb/postinst
                   -DPING_SYSCTL_FILE=${VELLICOR_PING_SYSCTL_FILE}
                   -DFIXTURE=${PROJECT_SOURCE_DIR}/cli/testdata/line1
                   -P ${CMAKE_CURRENT_LIST_DIR}/InstallTest.cmake)
  set_tests_properties(install_and_start PROPERTIES TIMEOUT 120)
  # The ICMP range as the maintainer scripts' shell applies it.
  find_program(VELLICOR_DASH dash)
  if(VELLICOR_DASH)
    add_test(NAME postinst_admit_to_ping
             COMMAND ${VELLICOR_DASH} ${CMAKE_CURRENT_LIST_DIR}/deb/admit_to_ping_test.sh
                     ${CMAKE_BINARY_DIR}/deb/postinst)
  endif()
endif()
