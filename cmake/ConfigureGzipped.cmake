# For the scripts that write the package's texts: TEMPLATE filled in (@VAR@ only) and
# written gzip-compressed as OUTPUT (a name ending in .gz), as Debian keeps them.
function(zr_configure_gzipped template output)
  get_filename_component(text "${output}" NAME_WLE)
  get_filename_component(folder "${output}" DIRECTORY)
  configure_file(${template} ${folder}/${text} @ONLY)
  find_program(GZIP gzip REQUIRED)
  # -n: no name or time stamp inside, so the same text always gives the same bytes.
  execute_process(COMMAND ${GZIP} -9nf ${folder}/${text} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${folder}/${text} failed")
  endif()
endfunction()
