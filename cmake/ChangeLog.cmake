# Writes the package's changelog (Debian's changelog format, gzip-compressed): the entry
# of packaging/changelog.in with the version of this build, the maintainer and the time
# of writing (the time of SOURCE_DATE_EPOCH when that is set).
#   cmake -DTEMPLATE=<changelog.in> -DOUTPUT=<changelog.gz> -DVERSION=<x.y.z.w>
#         -DMAINTAINER=<name <address>> -P ChangeLog.cmake
cmake_minimum_required(VERSION 3.22)
set(ZR_VERSION "${VERSION}")
set(ZR_MAINTAINER "${MAINTAINER}")
# CMake names days and months in English whatever the locale, as the format wants.
string(TIMESTAMP ZR_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
include(${CMAKE_CURRENT_LIST_DIR}/ConfigureGzipped.cmake)
zr_configure_gzipped(${TEMPLATE} ${OUTPUT})
