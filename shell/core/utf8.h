// UTF-8 checks for text that crosses into and out of the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plotloom {

// nullopt for valid UTF-8, else a description of the first invalid sequence.
std::optional<std::string> utf8_error(std::string_view bytes);

// Replaces every invalid sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Drops Unicode White_Space characters from both ends of valid UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace plotloom
