#pragma once
// The keys of a JSON object in their order, for comparing a written object's shape.
#include <string>
#include <vector>

#include "core/json.hpp"

namespace zenip::test {

inline std::vector<std::string> keys_of(const json::value& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.as_object()) keys.emplace_back(member.key());
  return keys;
}

}  // namespace zenip::test
