// Strict Base64: whatever it accepts is the canonical encoding of what it answers, and
// every byte string survives encoding and decoding.
#include <cstdint>
#include <string_view>

#include "base64.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = plotloom::base64_decode(text);
  if (decoded.ok()) {
    FUZZ_CHECK(plotloom::base64_encode(decoded.value().data(), decoded.value().size()) == text);
  } else {
    FUZZ_CHECK(!decoded.error().empty());
  }
  const std::string encoded = plotloom::base64_encode(data, size);
  auto round_trip = plotloom::base64_decode(encoded);
  FUZZ_CHECK(round_trip.ok());
  FUZZ_CHECK(round_trip.value() == plotloom::Bytes(data, data + size));
  return 0;
}
