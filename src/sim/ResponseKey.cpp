/*
 * Derives the response key from a request key, and checks an offered one by deriving it again and
 * comparing. Both keys go through upper first, so the case of either does not matter.
 */
#include "sim/ResponseKey.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "core/platform/Sha256.h"

namespace zr::sim {

namespace {

constexpr std::string_view kDefaultSupportSecret = "zr-sim-support-secret-2024";
constexpr std::size_t kKeyBytes = 16;

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string supportSecret() {
    const char* value = std::getenv(kSupportSecretVariable);
    // A variable set to an empty text counts as unset.
    return value && *value ? value : std::string(kDefaultSupportSecret);
}

std::string responseKeyFor(std::string_view requestKey, std::string_view secret) {
    const std::string request = upper(requestKey);
    const platform::Digest mac = platform::hmacSha256(bytesOf(secret), bytesOf(request));
    static const char* digits = "0123456789ABCDEF";
    std::string key;
    for (std::size_t i = 0; i < kKeyBytes; ++i) {
        // High half first: byte 0x3F becomes "3F", and 16 bytes give 32 digits.
        key += digits[mac[i] >> 4];
        key += digits[mac[i] & 15];
    }
    return key;
}

bool isResponseKeyFor(std::string_view responseKey, std::string_view requestKey,
                      std::string_view secret) {
    // An empty request key matches no response.
    return !requestKey.empty() && upper(responseKey) == responseKeyFor(requestKey, secret);
}

}  // namespace zr::sim
