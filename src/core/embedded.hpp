#pragma once
// Files under data/ built into the program (flags, skill text, web assets, ...).
#include <optional>
#include <span>
#include <string_view>

namespace zenip::data {

struct EmbeddedFile {
  std::string_view name;   // path below data/, with "/" separators
  std::string_view bytes;
};

std::span<const EmbeddedFile> embedded_files();

// The web front end's build output (web/), sorted by name in byte order; empty in a
// build made without it.
std::span<const EmbeddedFile> web_asset_files();

// The bytes of the embedded file `name`, or nothing when the build holds no such file.
std::optional<std::string_view> find_embedded(std::string_view name);

}  // namespace zenip::data
