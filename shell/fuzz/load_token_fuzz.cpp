// load_token over arbitrary file bytes: an error or a valid UTF-8 token, and a token it
// answers is saved and read back unchanged.
#include <cstdint>
#include <fstream>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_home.h"
#include "token_store.h"
#include "utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const plotloom::TokenStore store(plotloom::fuzz::fuzz_folders(),
                                          "0123456789abcdefghijklmnopqrstuvw");
  const std::string path = store.session_path();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto loaded = store.load_token();
  if (!loaded.ok()) {
    FUZZ_CHECK(!loaded.error().empty());
    return 0;
  }
  FUZZ_CHECK(!plotloom::utf8_error(loaded.value()));
  FUZZ_CHECK(loaded.value().size() <= size);
  FUZZ_CHECK(store.save_token(loaded.value()).ok());
  auto again = store.load_token();
  FUZZ_CHECK(again.ok() && again.value() == loaded.value());
  return 0;
}
