#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zr::sim {

// SHA-256 and HMAC-SHA-256, for the device's response-key check.
using Digest = std::array<std::uint8_t, 32>;
Digest sha256(std::span<const std::uint8_t> data);
Digest hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

}  // namespace zr::sim
