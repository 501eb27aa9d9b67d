#include "folders.h"

#include "product.h"

namespace plotloom {

std::string app_folder(const std::string& base) {
  const std::string root = base.empty() ? std::string(".") : base;
  return root + "/" + product::kIdentifier;
}

std::optional<std::string> plain_name_fault(std::string_view name) {
  if (name.empty()) return "it is empty";
  // A leading dot would give hidden names ("..png") and is how temporary files start.
  if (name.front() == '.') return "it must not begin with \".\"";
  // Room for a suffix and the temporary name's within the 255-byte name limit.
  if (name.size() > 200) return "it is longer than 200 bytes";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return "it must not contain \"/\" or \"\\\"";
    if (byte < 0x20 || byte == 0x7f) return "it must not contain control characters or NUL";
  }
  return std::nullopt;
}

}  // namespace plotloom
