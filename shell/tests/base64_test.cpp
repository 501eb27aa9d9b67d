/*
 * Checks the Base64 encoder and its strict decoder against fixed pairs. The first test runs each
 * pair in both directions; the second feeds the decoder texts it must refuse and looks for the
 * reason in the error.
 */
#include "base64.h"

#include <gtest/gtest.h>

namespace plotloom {
namespace {

std::string as_string(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Base64, RoundTripsTheStandardVectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\xfd\x00\x01", 5), "//79AAE="},
      {"\xfb\xff", "+/8="},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(plain), encoded) << plain;
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded.ok()) << encoded << ": " << decoded.error();
    EXPECT_EQ(as_string(decoded.value()), plain);
  }
}

TEST(Base64, RefusesEveryNonCanonicalForm) {
  // At most two final "=" count as padding, so "Zg===" fails at offset 2. In "Zh==" the two
  // letters carry 12 bits for one byte; "h" is 33, binary 100001, so its low four bits are 0001
  // and not zero, whereas "g" is 32 and passes.
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v YmFy", "' ' at offset 4"},         // white space inside
      {"Zm9vYmFy\n", "byte 0x0a at offset 8"},  // not even at the end
      {" Zm9v", "' ' at offset 0"},
      {"Zm9-", "'-' at offset 3"},  // URL-safe alphabet
      {"Zm9_", "'_' at offset 3"},
      {"Zm8", "length 3"},  // missing padding
      {"Zg", "length 2"},
      {"Zm8==", "length 5"},  // stray "="
      {"Zg===", "'=' at offset 2"},
      {"Z=g=", "'=' at offset 1"},
      {"====", "'=' at offset 0"},
      {"Zh==", "non-zero unused bits"},  // unused bits set
      {"Zm9=", "non-zero unused bits"},
      {"Zm9v\xc3\xa9", "byte 0xc3 at offset 4"},
  };
  for (const auto& [input, fault] : cases) {
    auto decoded = base64_decode(input);
    ASSERT_FALSE(decoded.ok()) << input;
    // Only part of the message is compared, so its other wording may change.
    EXPECT_NE(decoded.error().find(fault), std::string::npos) << input << ": " << decoded.error();
  }
}

}  // namespace
}  // namespace plotloom
