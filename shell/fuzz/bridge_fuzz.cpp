// The whole bridge message handler, as the channel delivers it: every message gets exactly
// one well-formed answer, nothing escapes, and no command runs without this run's key.
// An input whose first byte is odd is sent behind the key, so the fuzzer reaches the parser
// and the commands as well as the key check.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge.h"
#include "fuzz_check.h"
#include "fuzz_home.h"

namespace {

constexpr char kInvokeKey[] = "00112233445566778899aabbccddeeff";

const plotloom::Bridge& bridge() {
  static const plotloom::Bridge bridge{
      kInvokeKey, "app://localhost",
      plotloom::CommandEnv{plotloom::fuzz::fuzz_folders(), "0123456789abcdefghijklmnopqrstuvw"},
      [](std::string_view) {}};
  return bridge;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool keyed = data[0] & 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string message =
      keyed ? std::string("{\"key\":\"") + kInvokeKey + "\"," + std::string(rest)
            : std::string(rest);
  const std::string reply = bridge().handle("app://localhost/", message);
  const auto parsed = nlohmann::json::parse(reply, nullptr, false);
  FUZZ_CHECK(parsed.is_object() && parsed.contains("ok") && parsed["ok"].is_boolean());
  if (parsed["ok"] == true) {
    FUZZ_CHECK(keyed && parsed.contains("value"));
  } else {
    FUZZ_CHECK(parsed.contains("error") && parsed["error"].is_string());
  }
  return 0;
}
