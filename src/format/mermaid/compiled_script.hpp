#pragma once
// The mermaid parser's compiled form, kept in the home folder between starts: compiling
// the bundle's few megabytes of source took most of a checker's start, reading the
// engine's own compiled form of it back takes a fraction of that.
//
// The file is named after the hash of the packed bundle it was compiled from, so a
// new bundle never meets an old file; its own contents carry a checksum, and the
// engine refuses a form another build of it wrote. Whatever does not fit is left
// aside and the source compiled again. Keeping is best effort: a home folder that
// cannot be written only means compiling at every start.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::format::mermaid {

// `<home>/cache/scripts/mermaid-<hash of packed>.bin`; nothing when there is no home folder.
std::optional<std::filesystem::path> compiled_script_path(std::string_view packed);

// The compiled form kept at `path`; nothing when there is none or it is damaged.
std::optional<std::string> read_compiled_script(const std::filesystem::path& path);

// Keeps `compiled` at `path` (written whole or not at all) and removes the forms of
// other bundles beside it. Failures are logged, never thrown.
void keep_compiled_script(const std::filesystem::path& path, std::string_view compiled);

}  // namespace zenip::format::mermaid
