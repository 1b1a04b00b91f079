/*
 * Creates a plugin folder in a fixed order: refuse a filled folder, settle id and fence, create
 * the folder, write the five template files, then read the manifest back through the same reader
 * the registry uses. Nothing is rolled back when a later step throws.
 */
#include "plugin/scaffold.hpp"

#include <fmt/format.h>

#include <system_error>
#include <utility>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "plugin/manifest.hpp"
#include "plugin/scaffold_templates.hpp"

namespace zenip::plugin {

namespace {

// Fails when `dir` exists and holds anything, or cannot be listed.
void refuse_filled_folder(const std::filesystem::path& dir) {
  std::error_code error;
  // symlink_status does not follow a link, so a dangling link counts as existing and goes on to
  // the listing instead of passing as a free name.
  if (!fs::exists(fs::symlink_status(dir, error))) return;
  const auto listing = fs::folder_entries(dir, error);
  if (error) throw Error(error.message());
  if (!listing.empty()) throw Error(fmt::format("{} exists and is not empty", dir.string()));
}

// Only lowers the case: `Cards` gives `cards`, and `My Cards` gives `my cards`, whose space the
// manifest check later refuses. "." and ".." name no folder and give an empty id.
std::string default_plugin_id(const std::filesystem::path& dir) {
  std::filesystem::path last = dir.filename();
  if (last.empty()) last = dir.parent_path().filename();  // "cards/" names cards
  std::string name = last.string();
  if (name == "." || name == "..") name.clear();
  return text::ascii_lowered(name);
}

std::filesystem::path absolute_folder(const std::filesystem::path& dir) {
  std::filesystem::path joined = dir.is_absolute() ? dir : fs::current_path() / dir;
  std::error_code error;
  auto canonical = fs::canonical(joined, error);
  return error ? joined.lexically_normal() : canonical;
}

}  // namespace

ScaffoldResult scaffold_plugin(const std::filesystem::path& dir, const std::optional<std::string>& id,
                                     const std::optional<std::string>& fence) {
  refuse_filled_folder(dir);
  ScaffoldResult result;
  result.id = id ? *id : default_plugin_id(dir);
  result.fence = fence ? *fence : result.id;
  fs::create_dirs(dir);
  const std::pair<const char*, std::string> files[] = {
      {"zenip-plugin.toml", scaffold_manifest(result.id, result.fence)},
      {"server.mjs", std::string(scaffold_server_module())},
      {"browser.js", scaffold_browser_module(result.id)},
      {"browser.css", scaffold_browser_style(result.id)},
      {"README.md", scaffold_readme(result.id, result.fence)},
  };
  for (const auto& [name, text] : files) {
    fs::write_file_atomic(dir / name, text);
    result.files.push_back(dir / name);
  }
  // The id is not checked before this point; the reader applies its rules to the text just
  // written.
  auto manifest = read_plugin_manifest(dir);
  if (!manifest) throw Error(manifest.error());
  // Resolved only now, because a folder must exist to have a canonical path.
  result.dir = absolute_folder(dir);
  result.next = scaffold_next_hint(result.fence);
  return result;
}

}  // namespace zenip::plugin
