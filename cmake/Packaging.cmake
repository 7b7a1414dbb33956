# The Debian package of zrconf, zrctl and zrsim: `cpack -G DEB` in the build folder
# (tools/package.sh). Programs go to /usr/bin, with the desktop entry, the icon, a
# manual page for each, the copyright file and the changelog; the library dependencies
# are found by dpkg-shlibdeps. The package passes lintian without error or warning
# (tests/package checks it).
include(GNUInstallDirs)

install(TARGETS zrctl zrsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET zrconf)
  install(TARGETS zrconf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/zrconf.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/zrconf.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Each program's manual page, its frame packaging/<program>.1.in around its --help text.
function(zr_man_page program)
  set(page ${CMAKE_BINARY_DIR}/packaging/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
      -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/${program}.1.in -DOUTPUT=${page}
      -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/packaging/${program}.1.in
      ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake ${CMAKE_SOURCE_DIR}/cmake/ConfigureGzipped.cmake
    COMMENT "Writing the manual page of ${program}" VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
zr_man_page(zrctl)
zr_man_page(zrsim)
if(TARGET zrconf)
  zr_man_page(zrconf)
endif()

set(ZR_PACKAGE_MAINTAINER "zrconf maintainers <maintainers@zrconf.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")

# What Debian asks of every package beside the programs: the copyright file and the
# changelog, whose entry names the version of this build.
set(ZR_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${ZR_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/changelog.in
    -DOUTPUT=${ZR_CHANGELOG} -DVERSION=${PROJECT_VERSION}
    "-DMAINTAINER=${ZR_PACKAGE_MAINTAINER}" -P ${CMAKE_SOURCE_DIR}/cmake/ChangeLog.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_SOURCE_DIR}/cmake/ChangeLog.cmake
    ${CMAKE_SOURCE_DIR}/cmake/ConfigureGzipped.cmake
  COMMENT "Writing the package's changelog" VERBATIM)
add_custom_target(zr_changelog ALL DEPENDS ${ZR_CHANGELOG})
set(ZR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zrconf)
install(FILES ${ZR_CHANGELOG} DESTINATION ${ZR_DOC_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${ZR_DOC_DIR})

set(CPACK_PACKAGE_NAME zrconf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "configurator for RS-485 card readers and fuelling controllers")
# The extended description as plain paragraphs: cpack puts the summary above it,
# indents every line by one space and turns an empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "zrconf finds the card reader, magnetic-tag reader or fuelling controller
behind a USB-to-RS-485 adapter, identifies it over Modbus RTU and edits its
configuration, card list, password, firmware and event log.

The package holds the desktop program zrconf, its command-line counterpart
zrctl for scripts and batch work, and the device simulator zrsim for trying
things without hardware.")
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
