// Request paths: percent-decoding always gives valid UTF-8, and the lookup always answers a
// key of the table (the entry page when nothing else fits).
#include <cstdint>
#include <string_view>

#include "asset_table.h"
#include "fuzz_check.h"
#include "utf8.h"

namespace {

const plotloom::AssetTable& table() {
  static const std::uint8_t bytes[] = {0};
  static const plotloom::AssetTable table = [] {
    plotloom::AssetTable t;
    for (const char* key : {"/index.html", "/assets/index-fixture1.js",
                            "/assets/index-fixture1.css", "/docs/index.html", "/about.html"}) {
      t.assets[key] = {bytes, sizeof bytes};
    }
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const std::string decoded = plotloom::percent_decode(path);
  FUZZ_CHECK(!plotloom::utf8_error(decoded));
  FUZZ_CHECK(decoded.size() <= size * 3);  // U+FFFD is three bytes
  const auto found = plotloom::lookup_asset(table(), path);
  FUZZ_CHECK(found.has_value());
  FUZZ_CHECK(table().assets.contains(found->key));
  FUZZ_CHECK(!found->missed || found->key == "/index.html");
  (void)plotloom::content_type_for(found->key);
  return 0;
}
