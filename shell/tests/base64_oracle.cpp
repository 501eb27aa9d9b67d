// The strict decoder as a filter for the differential test (base64_differential.py): each
// input line is the hex of a candidate text; each output line is "ok <hex of the bytes>"
// or "err".
#include <iostream>
#include <string>

#include "base64.h"

namespace {

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace

int main() {
  static const char digits[] = "0123456789abcdef";
  std::string line;
  while (std::getline(std::cin, line)) {
    auto decoded = plotloom::base64_decode(from_hex(line));
    if (!decoded.ok()) {
      std::cout << "err\n";
      continue;
    }
    std::string hex = "ok ";
    for (std::uint8_t b : decoded.value()) {
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    std::cout << hex << '\n';
  }
  return 0;
}
