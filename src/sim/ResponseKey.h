#pragma once

#include <string>
#include <string_view>

namespace zr::sim {

// The key scheme of the simulated fuel controllers. A protected device offers a request
// key of 32 hexadecimal digits; the maker's support answers with the response key, the
// first 16 bytes of HMAC-SHA-256 over the request key (upper case) under the support
// secret, as 32 upper-case hexadecimal digits. The device accepts it in either case.
//
// The secret is a setting: the environment variable ZRSIM_SUPPORT_SECRET, or the
// built-in default when it is unset.
inline constexpr const char* kSupportSecretVariable = "ZRSIM_SUPPORT_SECRET";
std::string supportSecret();

std::string responseKeyFor(std::string_view requestKey, std::string_view secret);
bool isResponseKeyFor(std::string_view responseKey, std::string_view requestKey,
                      std::string_view secret);

}  // namespace zr::sim
