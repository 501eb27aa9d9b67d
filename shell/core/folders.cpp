#include "folders.h"

#include "product.h"

namespace plotloom {

std::string app_folder(const std::string& base) {
  const std::string root = base.empty() ? std::string(".") : base;
  return root + "/" + product::kIdentifier;
}

}  // namespace plotloom
