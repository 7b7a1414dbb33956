# Writes the manual page of a program: the hand-written frame packaging/<program>.1.in
# around the program's own --help text, so that the page lists exactly the commands and
# options the program has.
#   cmake -DPROGRAM=<zrctl> -DTEMPLATE=<zrctl.1.in> -DOUTPUT=<zrctl.1.gz> -DVERSION=<x.y.z.w>
#         -P ManPage.cmake
# The help is taken in a neutral locale, without the note of which language the build
# machine's locale chose.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LC_MESSAGES= LANG= ${PROGRAM} --help
  OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
endif()
string(REGEX REPLACE "; now [a-z]+\\)" ")" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
# Troff: a backslash is \e, a minus sign \-, and a line must not start with a control
# character.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
set(ZR_HELP "${help}")
set(ZR_VERSION "${VERSION}")
include(${CMAKE_CURRENT_LIST_DIR}/ConfigureGzipped.cmake)
zr_configure_gzipped(${TEMPLATE} ${OUTPUT})
