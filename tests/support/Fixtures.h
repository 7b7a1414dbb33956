#pragma once

#include <string>

#include "core/platform/AtomicFile.h"

namespace zr::test {

// The bytes of a file in tests/fixtures, written by hand; empty when it is missing.
inline std::string fixture(const std::string& name) {
    std::string bytes;
    platform::readWholeFile(std::string(ZR_TEST_FIXTURES) + "/" + name, bytes);
    return bytes;
}

}  // namespace zr::test
