/*
 * Encodes bytes in groups of three and decodes by shifting six-bit values through an accumulator.
 * The decoder checks characters, then length, then leftover bits, so an error names the first
 * fault in that order and no partial output is returned. Both directions rest on one alphabet,
 * since the reverse table is built from it at compile time.
 */
#include "base64.h"

#include <array>

namespace plotloom {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 marks a byte outside the alphabet, "=" included; decoding relies on it to refuse such bytes.
constexpr std::array<int, 256> make_reverse_table() {
  std::array<int, 256> table{};
  for (int& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr auto kReverse = make_reverse_table();

std::string describe_char(unsigned char c) {
  if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
  static const char hex[] = "0123456789abcdef";
  return std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
}

}  // namespace

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  const std::size_t rest = size - i;
  // One byte left gives two characters: 0x4D splits into 19 and 16, so the text is "TQ==".
  if (rest == 1) {
    std::uint32_t n = data[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

Result<Bytes> base64_decode(std::string_view text) {
  // Padding may only end the text: one or two "=" in the last group.
  std::size_t padding = 0;
  while (padding < text.size() && padding < 2 && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  const std::size_t data_end = text.size() - padding;
  // A third "=" is not counted as padding and fails here: "A===" is refused at offset 1.
  for (std::size_t i = 0; i < data_end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (kReverse[c] < 0) {
      return Error{"invalid Base64: " + describe_char(c) + " at offset " + std::to_string(i)};
    }
  }
  if (text.size() % 4 != 0) {
    return Error{"invalid Base64: length " + std::to_string(text.size()) +
                 " is not a multiple of 4 (missing or wrong padding)"};
  }
  Bytes out;
  out.reserve(data_end / 4 * 3 + 2);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data_end; ++i) {
    // Old bits may shift out of the top of acc, as at most the 12 lowest are still needed.
    acc = (acc << 6) | static_cast<std::uint32_t>(kReverse[static_cast<unsigned char>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xff));
    }
  }
  // "Zg==" carries 12 bits: 0x66 and four zero bits. "Zh==" would give the same byte with 0001
  // left over, so it is refused and a byte string keeps a single encoding.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) {
    return Error{"invalid Base64: last character at offset " + std::to_string(data_end - 1) +
                 " has non-zero unused bits"};
  }
  return out;
}

}  // namespace plotloom
