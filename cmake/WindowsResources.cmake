# zrctl.exe carries a version resource (shown in the file's properties) and a manifest.
enable_language(RC)
set(ZR_ZRCTL_MANIFEST ${CMAKE_BINARY_DIR}/generated/zrctl.manifest)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/zrctl.manifest.in ${ZR_ZRCTL_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/zrctl.rc.in
  ${CMAKE_BINARY_DIR}/generated/zrctl.rc @ONLY)
target_sources(zrctl PRIVATE ${CMAKE_BINARY_DIR}/generated/zrctl.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/zrctl.rc PROPERTIES
  OBJECT_DEPENDS ${ZR_ZRCTL_MANIFEST})
