#pragma once
// The answer `zenip plugin new` prints: what it wrote for a new plugin and what to do
// next. Printed as pretty JSON by the command line itself, without a server.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"

namespace zenip::plugin {

struct ScaffoldResult {
  std::string id;     // the id given, else the new folder's name
  std::string fence;  // the fence name given, else the id
  std::filesystem::path dir;
  // Manifest, server half, browser half, style sheet, README, in this order.
  std::vector<std::filesystem::path> files;
  std::string next;
  bool operator==(const ScaffoldResult&) const = default;
};
const record::Struct& describe(record::Tag<ScaffoldResult>);

// The `next` hint for a plugin whose blocks use `fence`.
std::string scaffold_next_hint(std::string_view fence);

// The answer as JSON text (two-space indent), all five keys always present. Fails with
// "path contains invalid UTF-8 characters" for a path that cannot be written.
std::string write_scaffold_result(const ScaffoldResult& result);

}  // namespace zenip::plugin
