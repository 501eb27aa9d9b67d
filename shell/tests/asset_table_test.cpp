/*
 * Checks how asset paths are resolved to table keys, how percent escapes and content types are
 * handled, and how stored data is decompressed. TestTable packs small texts with Brotli and owns
 * the bytes that its AssetTable merely points to, so it must outlive any use of the table. Most
 * lookups run against the shared set from ui_table, whose keys are chosen so that each way of
 * finding an asset has one to hit.
 */
#include "asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>

namespace plotloom {
namespace {

// Builds a table the way the generator does: each asset Brotli-compressed.
class TestTable {
 public:
  // The buffer starts at Brotli's worst-case size and is cut to the real length afterwards. The
  // table's pointer is taken after the resize, when the string no longer changes.
  void add(const std::string& key, const std::string& content) {
    std::string& packed =
        storage_.emplace_back(BrotliEncoderMaxCompressedSize(content.size()), '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    std::size_t size = packed.size();
    BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          content.size(), reinterpret_cast<const std::uint8_t*>(content.data()),
                          &size, reinterpret_cast<std::uint8_t*>(packed.data()));
    packed.resize(size);
    table.assets[key] = {reinterpret_cast<const std::uint8_t*>(packed.data()), size};
  }
  AssetTable table;

 private:
  // A deque does not move its elements when it grows at the end. A vector would, and short strings
  // keep their characters inside the object, so pointers in the table would dangle.
  std::deque<std::string> storage_;
};

// Returning the table moves it at most, which hands over the deque's elements in place; a copy
// would still point into the source's storage.
TestTable ui_table() {
  TestTable t;
  t.add("/index.html", "<!doctype html><div id=root></div>");
  t.add("/assets/index-AbCd1234.js", "console.log('织影工坊')");
  t.add("/assets/index-AbCd1234.css", "body{}");
  t.add("/about.html", "about");
  t.add("/docs/index.html", "docs");
  t.add("/你好.txt", "hi");
  // The key holds U+FFFD itself, so that a path with an invalid byte has an asset to find.
  t.add("/\xef\xbf\xbd.txt", "replacement");
  return t;
}

// A path may match as written, without its final slash, with ".html" added or with "/index.html"
// added: "/about" gives "/about.html" and "/docs" gives "/docs/index.html". Anything else gets the
// entry page with missed set, which tells "/gallery/42" apart from a plain "/".
TEST(AssetLookup, FollowsTheFourStepsAndFallsBackToTheEntryPage) {
  const TestTable t = ui_table();
  struct Case {
    const char* path;
    const char* key;
    bool missed;
  };
  const Case cases[] = {
      {"/", "/index.html", false},
      {"", "/index.html", false},
      {"/index.html", "/index.html", false},
      {"/index.html/", "/index.html", false},
      {"/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js", false},
      {"/assets/index-AbCd1234.css/", "/assets/index-AbCd1234.css", false},
      {"/about", "/about.html", false},
      {"/docs", "/docs/index.html", false},
      {"/docs/", "/docs/index.html", false},
      {"/%E4%BD%A0%E5%A5%BD.txt", "/你好.txt", false},
      {"/assets/index%2DAbCd1234.js", "/assets/index-AbCd1234.js", false},
      {"/%FF.txt", "/\xef\xbf\xbd.txt", false},  // invalid UTF-8 becomes U+FFFD
      {"/gallery/42", "/index.html", true},      // a client-side route
      {"/assets/index-AbCd1234.jss", "/index.html", true},
      {"//", "/index.html", true},
  };
  for (const Case& c : cases) {
    auto found = lookup_asset(t.table, c.path);
    ASSERT_TRUE(found.has_value()) << c.path;
    EXPECT_EQ(found->key, c.key) << c.path;
    EXPECT_EQ(found->missed, c.missed) << c.path;
  }
}

// The fallback needs "/index.html" in the table; without it a miss gives an empty result, while
// direct hits still work.
TEST(AssetLookup, TableWithoutEntryPageAnswersNothingForMisses) {
  TestTable t;
  t.add("/a.js", "x");
  EXPECT_FALSE(lookup_asset(t.table, "/missing").has_value());
  EXPECT_EQ(lookup_asset(t.table, "/a.js")->key, "/a.js");
}

TEST(AssetLookup, PercentDecodingLeavesBrokenEscapesAlone) {
  EXPECT_EQ(percent_decode("/a%20b"), "/a b");
  EXPECT_EQ(percent_decode("/100%"), "/100%");
  EXPECT_EQ(percent_decode("/%zz%4"), "/%zz%4");
  // C3 opens a two-byte sequence, but 28 is "(" and cannot continue it. Only the first byte is
  // replaced and the bracket survives.
  EXPECT_EQ(percent_decode("/%C3%28"), "/\xef\xbf\xbd(");
}

TEST(AssetLookup, ContentTypeFollowsTheExtension) {
  EXPECT_EQ(content_type_for("/index.html"), "text/html");
  EXPECT_EQ(content_type_for("/assets/index-AbCd1234.js"), "text/javascript");
  EXPECT_EQ(content_type_for("/assets/index-AbCd1234.css"), "text/css");
  EXPECT_EQ(content_type_for("/icons/32x32.png"), "image/png");
  // The dot belongs to a folder, so the file has no extension and gets the generic type.
  EXPECT_EQ(content_type_for("/v1.0/LICENSE"), "application/octet-stream");
}

TEST(AssetTable, DecompressesWhatWasStoredAndReportsCorruptData) {
  const TestTable t = ui_table();
  auto js = decompress_asset(t.table.assets.at("/assets/index-AbCd1234.js"));
  ASSERT_TRUE(js.ok()) << js.error();
  EXPECT_EQ(js.value(), "console.log('织影工坊')");

  const std::uint8_t garbage[] = {0xff, 0x00, 0x13, 0x37};
  // Undecodable input must come back as an error result.
  EXPECT_FALSE(decompress_asset({garbage, sizeof garbage}).ok());
}

}  // namespace
}  // namespace plotloom
