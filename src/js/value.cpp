/*
 * Scans members in order, so the first of equal names wins.
 */
#include "js/value.hpp"

namespace zenip::js {

const Value* Value::member(std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

}  // namespace zenip::js
