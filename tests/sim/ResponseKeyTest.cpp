#include <gtest/gtest.h>

#include <string>

#include "sim/ResponseKey.h"
#include "sim/Sha256.h"
#include "support/Hex.h"

namespace zr::sim {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string hex(const Digest& d) {
    return test::hexOf(d);
}

TEST(Sha256, PublishedTestVectors) {
    EXPECT_EQ(hex(sha256(bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256(bytesOf(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Two blocks: the padding spills into a second one.
    EXPECT_EQ(hex(sha256(bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(hmacSha256(bytesOf("Jefe"), bytesOf("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(ResponseKey, DependsOnRequestAndSecretAndIgnoresCase) {
    const std::string request = "0123456789ABCDEF0123456789ABCDEF";
    const std::string key = responseKeyFor(request, "secret");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(responseKeyFor("0123456789abcdef0123456789abcdef", "secret"), key);
    EXPECT_NE(responseKeyFor(request, "other"), key);
    EXPECT_NE(responseKeyFor("1123456789ABCDEF0123456789ABCDEF", "secret"), key);
    std::string lower = key;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(isResponseKeyFor(lower, request, "secret"));
    EXPECT_FALSE(isResponseKeyFor(key, "", "secret"));
}

}  // namespace
}  // namespace zr::sim
