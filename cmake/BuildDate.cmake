# Writes zr/BuildDate.h with the day of the build (UTC; the day of SOURCE_DATE_EPOCH when
# that is set, for a build that must come out the same twice). The file changes only
# when the day does, so a build on the same day recompiles nothing for it.
#   cmake -DOUTPUT=<generated/zr/BuildDate.h> -P BuildDate.cmake
cmake_minimum_required(VERSION 3.22)
string(TIMESTAMP ZR_BUILD_DATE "%Y-%m-%d" UTC)
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "#pragma once

namespace zr {
// The day this program was built, as YYYY-MM-DD (UTC).
inline constexpr const char* kBuildDate = \"@ZR_BUILD_DATE@\";
}  // namespace zr
" @ONLY)
