/*
 * Turns a request path into a key of the embedded table, names the content type from such a key
 * and unpacks the stored bytes. A lookup trims and decodes the path before it tries the table, and
 * an unknown path answers with the entry page, marked as a miss.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include "utf8.h"

namespace plotloom {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A "%" without two hex digits after it stays as it is, so "100%" is unchanged while "a%20b" gives
// "a b". Decoding runs once: "%2541" gives "%41".
std::string percent_decode(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      const int hi = hex_value(path[i + 1]);
      const int lo = hex_value(path[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += path[i];
  }
  return utf8_lossy(bytes);
}

std::optional<AssetLookup> lookup_asset(const AssetTable& table, std::string_view url_path) {
  std::string_view trimmed = url_path;
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  std::string path = percent_decode(trimmed);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // The exact name wins over the added endings: "/about/" becomes "about" and tries "/about",
  // "/about.html", then "/about/index.html".
  for (const std::string& candidate :
       {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
    if (table.assets.contains(candidate)) return AssetLookup{candidate, false};
  }
  if (table.assets.contains("/index.html")) return AssetLookup{"/index.html", true};
  return std::nullopt;
}

std::string content_type_for(std::string_view key) {
  static const std::map<std::string_view, std::string_view> kTypes = {
      {"html", "text/html"},      {"htm", "text/html"},  {"js", "text/javascript"},
      {"mjs", "text/javascript"}, {"css", "text/css"},   {"json", "application/json"},
      {"svg", "image/svg+xml"},   {"png", "image/png"},  {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},     {"gif", "image/gif"},  {"webp", "image/webp"},
      {"ico", "image/x-icon"},    {"woff", "font/woff"}, {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},        {"txt", "text/plain"}, {"wasm", "application/wasm"},
  };
  // A dot before the last slash belongs to a folder: in "/v1.2/readme" the dot is at 3 and the
  // slash at 5, so there is no extension. Extensions match by exact case.
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  const auto found = kTypes.find(key.substr(dot + 1));
  return std::string(found == kTypes.end() ? "application/octet-stream" : found->second);
}

Result<std::string> decompress_asset(const CompressedAsset& asset) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return Error{"cannot create a Brotli decoder"};
  std::string out;
  const std::uint8_t* next_in = asset.data;
  std::size_t available_in = asset.size;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Each pass moves at most 64 KiB into out, so 100000 bytes need at least two. All the input is
  // offered at once, so a call for more input means a truncated stream; it ends the loop and
  // counts as a failure.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t buffer[65536];
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), next_out - buffer);
  }
  const bool done = result == BROTLI_DECODER_RESULT_SUCCESS;
  // The error code lives in the decoder, so it is read before the decoder is destroyed.
  const std::string reason = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state));
  BrotliDecoderDestroyInstance(state);
  if (!done) return Error{"corrupt embedded asset: " + reason};
  return out;
}

}  // namespace plotloom
