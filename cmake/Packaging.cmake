# The Debian package of zrconf, zrctl and zrsim: `cpack -G DEB` in the build folder
# (tools/package.sh). Programs go to /usr/bin, with the desktop entry, the icon and
# zrctl's manual page; the library dependencies are found by dpkg-shlibdeps.
include(GNUInstallDirs)

install(TARGETS zrctl zrsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zrconf)
  install(TARGETS zrconf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/zrconf.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/zrconf.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(ZR_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/zrctl.1.gz)
add_custom_command(OUTPUT ${ZR_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -DZRCTL=$<TARGET_FILE:zrctl>
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/zrctl.1.in -DOUTPUT=${ZR_MAN_PAGE}
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS zrctl ${CMAKE_SOURCE_DIR}/packaging/zrctl.1.in ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the manual page of zrctl")
add_custom_target(zrctl_man_page ALL DEPENDS ${ZR_MAN_PAGE})
install(FILES ${ZR_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME zrconf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "configurator for RS-485 card readers and fuelling controllers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "configurator for RS-485 card readers and fuelling controllers
 zrconf finds the card reader, magnetic-tag reader or fuelling controller behind
 a USB-to-RS-485 adapter, identifies it over Modbus RTU and edits its
 configuration, card list, password, firmware and event log.
 .
 The package holds the desktop program zrconf, its command-line counterpart
 zrctl for scripts and batch work, and the device simulator zrsim for trying
 things without hardware.")
set(ZR_PACKAGE_MAINTAINER "zrconf maintainers <maintainers@zrconf.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${ZR_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its display plug-ins at run time, so no linked library names their package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)
