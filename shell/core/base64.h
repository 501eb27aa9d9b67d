// Strict standard Base64 (RFC 4648 alphabet, canonical "=" padding, zero unused bits).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace plotloom {

using Bytes = std::vector<std::uint8_t>;

std::string base64_encode(const std::uint8_t* data, std::size_t size);
std::string base64_encode(std::string_view bytes);

// Refuses anything but the canonical encoding; the error names the fault and its offset.
Result<Bytes> base64_decode(std::string_view text);

}  // namespace plotloom
