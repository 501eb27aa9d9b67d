// The UI files built into the executable, Brotli-compressed, and the URL → asset lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace plotloom {

struct CompressedAsset {
  const std::uint8_t* data;
  std::size_t size;
};

struct AssetTable {
  std::map<std::string, CompressedAsset, std::less<>> assets;  // keys begin with "/"
  std::vector<std::string> script_hashes;                      // "'sha256-…'" per script
};

// The table generated from the UI build at build time.
const AssetTable& embedded_asset_table();

// The bridge's scripts (shell/bridge/*.js), generated the same way.
const AssetTable& bridge_script_table();

struct AssetLookup {
  std::string key;  // the table key that answers
  bool missed;      // the path named no asset and fell back to the entry page
};

// Percent-decodes `path`; invalid UTF-8 in the result becomes U+FFFD.
std::string percent_decode(std::string_view path);

// Maps a request path to the key that answers it; nullopt only when the table has no
// entry page either.
std::optional<AssetLookup> lookup_asset(const AssetTable& table, std::string_view url_path);

std::string content_type_for(std::string_view key);

Result<std::string> decompress_asset(const CompressedAsset& asset);

}  // namespace plotloom
