/*
 * Looks a name up by linear scan, matching it exactly, case included.
 */
#include "core/embedded.hpp"

namespace zenip::data {

std::optional<std::string_view> find_embedded(std::string_view name) {
  for (const auto& file : embedded_files()) {
    if (file.name == name) return file.bytes;
  }
  return std::nullopt;
}

}  // namespace zenip::data
