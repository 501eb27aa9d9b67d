// How long the shell takes to answer one request for each embedded asset: path lookup plus
// Brotli decompression, as the scheme handler does on every request.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "asset_table.h"

int main() {
  using Clock = std::chrono::steady_clock;
  const plotloom::AssetTable& table = plotloom::embedded_asset_table();
  constexpr int kRounds = 200;
  for (const auto& [key, asset] : table.assets) {
    std::vector<double> micros;
    std::size_t size = 0;
    for (int i = 0; i < kRounds; ++i) {
      const auto start = Clock::now();
      const auto found = plotloom::lookup_asset(table, key);
      auto bytes = plotloom::decompress_asset(table.assets.find(found->key)->second);
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      size = bytes.value().size();
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%-40s %9zu bytes (%7zu compressed)  median %8.1f us  p95 %8.1f us\n", key.c_str(),
                size, asset.size, micros[kRounds / 2], micros[kRounds * 95 / 100]);
  }
}
