/*
 * Checks that a response key is 32 upper-case hexadecimal digits that change with the request and
 * with the secret, but not with the request's letter case.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/ResponseKey.h"

namespace zr::sim {
namespace {

TEST(ResponseKey, DependsOnRequestAndSecretAndIgnoresCase) {
    const std::string request = "0123456789ABCDEF0123456789ABCDEF";
    const std::string key = responseKeyFor(request, "secret");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(responseKeyFor("0123456789abcdef0123456789abcdef", "secret"), key);
    EXPECT_NE(responseKeyFor(request, "other"), key);
    EXPECT_NE(responseKeyFor("1123456789ABCDEF0123456789ABCDEF", "secret"), key);
    // A key typed in lower case is accepted too, while an empty request matches no key here.
    std::string lower = key;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(isResponseKeyFor(lower, request, "secret"));
    EXPECT_FALSE(isResponseKeyFor(key, "", "secret"));
}

}  // namespace
}  // namespace zr::sim
