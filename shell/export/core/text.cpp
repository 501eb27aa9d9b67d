/*
 * Converts between UTF-8 and code points, and builds trimming, line flattening and XML escaping on
 * that. The functions that return UTF-8 decode, work on whole characters and encode again, so
 * invalid bytes come back out as U+FFFD.
 */
#include "text.h"

namespace plotloom::exporter {

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The number of continuation bytes the lead byte announces, or -1 when it cannot start a
    // character.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // Checked before the loop reads ahead, so a character cut off by the end of the text is
    // invalid.
    bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      // Each continuation byte adds six bits: E7 AC AC gives 7, then 0x1EC, then 0x7B2C, which is
      // 第.
      c = (c << 6) | (next & 0x3F);
    }
    // The smallest value each length may carry, indexed by extra. It refuses overlong forms: C0 80
    // would yield 0, below 0x80.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (valid && extra > 0 && (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)))
      valid = false;
    if (!valid) {
      out.push_back(U'\uFFFD');
      // Only one byte is skipped, so reading picks up again at the next good character. A lone E7
      // AC gives two replacement characters.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Values are not checked here; those from decode_utf8 are already valid code points.
std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Includes the ideographic space U+3000 and the byte order mark U+FEFF, so trim removes both.
bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

bool is_line_terminator(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

int utf16_units(char32_t c) { return c >= 0x10000 ? 2 : 1; }

// The result is a view into the argument and must not outlive it.
std::u32string_view trim(std::u32string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The decoded temporary lives to the end of the full expression, so the trimmed view is still
// valid while it is encoded.
std::string trim(std::string_view text) { return encode_utf8(trim(decode_utf8(text))); }

bool starts_with(std::u32string_view text, std::u32string_view prefix) {
  // substr stops at the end, so a text shorter than the prefix simply compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool starts_with_ascii_nocase(std::u32string_view text, std::u32string_view prefix) {
  if (text.size() < prefix.size()) return false;
  const auto lower = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; };
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

// Characters are replaced one for one, so a CR LF pair inside the text leaves two spaces; those at
// the ends are trimmed.
std::string single_line(std::string_view text) {
  std::u32string line = decode_utf8(text);
  for (char32_t& c : line)
    if (is_line_terminator(c) || c == U'\t') c = U' ';
  return encode_utf8(trim(line));
}

std::string xml_escaped(std::string_view text) {
  std::string out;
  for (char32_t c : decode_utf8(text)) {
    // In the switch, continue moves on to the next character, while break leads to the check for
    // characters XML cannot hold.
    switch (c) {
      case U'&':
        out += "&amp;";
        continue;
      case U'<':
        out += "&lt;";
        continue;
      case U'>':
        out += "&gt;";
        continue;
      case U'"':
        out += "&quot;";
        continue;
      case U'\'':
        out += "&apos;";
        continue;
      default:
        break;
    }
    if ((c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0xfffe || c == 0xffff)
      continue;
    out += encode_utf8(std::u32string_view(&c, 1));
  }
  return out;
}

}  // namespace plotloom::exporter
