/*
 * Keeps plugin entries in three maps: `plugins_` holds the latest entry per id, `by_folder_` the
 * entry of each registered folder, and `installed_` a copy of what the start found.
 * load_plugin_registry fills all three, installed folders first; book loads then add to the first
 * two only. Lookups for a book go through its own folders and fall back to `installed_`, because
 * `plugins_` may by then hold another book's entry. Lookups return copies, so no lock outlives a
 * call.
 */
#include "plugin/registry.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>

#include "core/fs_ops.hpp"
#include "plugin/builtin_blocks.hpp"
#include "plugin/change_stamp.hpp"
#include "plugin/page_walk.hpp"

namespace zenip::plugin {

namespace {

model::Diagnostic plugin_problem(model::Severity severity, std::string message) {
  return model::Diagnostic{severity, std::move(message), std::nullopt};
}

// "./a/./b" style leading "./" parts taken off, nothing else changed.
std::string_view without_leading_dots(std::string_view path) {
  while (path.starts_with("./")) path.remove_prefix(2);
  return path;
}

// For id `cards`, path `./browser.js` and stamp 7 this gives `/plugins/cards/browser.js?v=7`. A
// new stamp makes a new URL, so a browser does not reuse its cached copy of the old file.
std::string browser_url(std::string_view id, std::string_view path, std::uint64_t stamp) {
  return fmt::format("/plugins/{}/{}?v={}", id, without_leading_dots(path), stamp);
}

// Falls back to the path as given when it cannot be resolved, for example because the folder is
// gone, so the caller still has a key to look up.
std::filesystem::path canonical_or_same(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = fs::canonical(path, error);
  return error ? path : canonical;
}

// Installed folders: entries of the plugins folder that hold a manifest file, sorted
// component by component.
std::vector<std::filesystem::path> installed_folders(const std::filesystem::path& plugins_folder) {
  std::vector<std::filesystem::path> folders;
  std::vector<std::string> names;
  if (!sorted_entry_names(plugins_folder, names)) return folders;
  for (const auto& name : names) {
    std::error_code error;
    auto folder = plugins_folder / name;
    if (fs::is_regular_file(folder / plugin_manifest_name, error)) folders.push_back(std::move(folder));
  }
  // The order decides which plugin wins: of two folders with the same id, register_folders lets
  // the later one replace the earlier.
  std::sort(folders.begin(), folders.end());
  return folders;
}

}  // namespace

std::string replaces_warning(std::string_view id, const std::filesystem::path& now, const std::filesystem::path& before) {
  return fmt::format("plugin `{}` in {} replaces the one in {}", id, now.string(), before.string());
}

model::PluginInfo plugin_record(const PluginEntry& entry) {
  const auto& manifest = entry.manifest;
  // Taken anew on each call, so two records of the same entry can differ in their URLs when the
  // folder changed in between.
  const std::uint64_t stamp = change_stamp(entry.dir);
  model::PluginInfo info;
  info.id = manifest.id;
  info.name = manifest.name.value_or(manifest.id);
  info.version = manifest.version;
  info.description = manifest.description;
  info.fences = manifest.fences;
  info.builtin = false;
  if (manifest.browser) {
    info.module = browser_url(manifest.id, manifest.browser->module, stamp);
    if (manifest.browser->style) info.style = browser_url(manifest.id, *manifest.browser->style, stamp);
  }
  info.server = manifest.server.has_value();
  info.dir = entry.dir;
  info.blocks = manifest.blocks;
  return info;
}

// Holds the write lock over the whole batch, reading of manifests included, so readers see all of
// the folders registered or none. A folder whose manifest fails is reported and skipped; an entry
// it registered earlier stays in the maps.
std::vector<std::string> PluginRegistry::register_folders(const std::vector<std::filesystem::path>& folders,
                                                          std::vector<model::Diagnostic>& problems) {
  std::vector<std::string> ids;
  std::unique_lock lock(plugins_lock_);
  for (const auto& folder : folders) {
    auto entry = read_plugin_manifest(folder);
    if (!entry) {
      problems.push_back(plugin_problem(model::Severity::error, entry.error()));
      continue;
    }
    // A copy, because the entry is moved from before the id is used for the last time.
    const std::string id = entry->manifest.id;
    auto record = plugin_record(*entry);
    auto old = plugins_.find(id);
    if (old == plugins_.end()) {
      generation_.fetch_add(1, std::memory_order_relaxed);
    } else if (old->second.dir == entry->dir) {
      // The same folder again counts as a change only when its record differs, so reloading a book
      // with unchanged plugins leaves the generation alone.
      if (!(records_[id] == record)) generation_.fetch_add(1, std::memory_order_relaxed);
    } else {
      // Another folder takes over the id. If book A brings `cards` from /a and book B from /b,
      // loading B warns and moves the generation, and loading A again does both once more.
      generation_.fetch_add(1, std::memory_order_relaxed);
      problems.push_back(plugin_problem(model::Severity::warning, replaces_warning(id, entry->dir, old->second.dir)));
    }
    records_[id] = std::move(record);
    // Copied before the move into `plugins_` below. Both /a and /b keep their entries here, while
    // `plugins_` holds only the one registered last.
    by_folder_[entry->dir.string()] = *entry;
    plugins_[id] = std::move(*entry);
    ids.push_back(id);
  }
  return ids;
}

// Copies whatever `plugins_` holds for an id at this moment, so it must run before any book
// registers, or a book's plugin would count as installed. Repeated ids just copy the same entry
// again.
void PluginRegistry::fix_installed(const std::vector<std::string>& ids) {
  std::shared_lock read(plugins_lock_);
  // The one method here that holds both locks at once; code that comes to need both must take them
  // in this order, or two threads could wait for each other.
  std::unique_lock write(installed_lock_);
  for (const auto& id : ids) {
    auto found = plugins_.find(id);
    if (found != plugins_.end()) installed_[id] = found->second;
  }
}

std::optional<PluginEntry> PluginRegistry::find(std::string_view id) const {
  std::shared_lock lock(plugins_lock_);
  auto found = plugins_.find(std::string(id));
  if (found == plugins_.end()) return std::nullopt;
  return found->second;
}

std::map<std::string, PluginEntry> PluginRegistry::installed_entries() const {
  std::shared_lock lock(installed_lock_);
  return installed_;
}

std::optional<PluginEntry> PluginRegistry::entry_of_folder(const std::filesystem::path& folder,
                                                           std::string_view id) const {
  std::shared_lock lock(plugins_lock_);
  // Entries are stored under the folder's canonical path where there was one, so that key is tried
  // first, then the path as given. The id is compared too, since a folder's manifest may since
  // have been registered under another id.
  for (const auto& key : {canonical_or_same(folder).string(), folder.string()}) {
    auto found = by_folder_.find(key);
    if (found != by_folder_.end() && found->second.manifest.id == id) return found->second;
  }
  return std::nullopt;
}

std::shared_ptr<PluginRegistry> load_plugin_registry(const std::optional<std::filesystem::path>& plugins_folder) {
  auto registry = std::make_shared<PluginRegistry>();
  if (!plugins_folder) return registry;
  auto folders = installed_folders(*plugins_folder);
  if (folders.empty()) return registry;
  // `problems` has no lock of its own; it is filled here, before the registry is handed to anyone
  // else.
  auto ids = registry->register_folders(folders, registry->problems);
  registry->fix_installed(ids);
  return registry;
}

std::vector<model::PluginInfo> register_book_plugins(PluginRegistry& registry,
                                                     const std::vector<std::filesystem::path>& folders,
                                                     std::vector<model::Diagnostic>& problems) {
  registry.register_folders(folders, problems);
  // Starts from the installed plugins and lets the book's own overwrite them by id; the map also
  // gives the id order of the result.
  std::map<std::string, PluginEntry> drawn = registry.installed_entries();
  for (const auto& folder : folders) {
    auto entry = read_plugin_manifest(folder);
    // Reported already by register_folders, so it is passed over in silence here.
    if (!entry) continue;
    // Asked by folder and not by id, because another book may have replaced the id in `plugins_`
    // since the registration above.
    if (auto own = registry.entry_of_folder(entry->dir, entry->manifest.id)) drawn[own->manifest.id] = std::move(*own);
  }
  auto records = builtin_block_descriptions();
  for (const auto& [id, entry] : drawn) records.push_back(plugin_record(entry));
  return records;
}

std::optional<PluginEntry> find_plugin(const PluginRegistry& registry, std::string_view id) { return registry.find(id); }

std::optional<PluginEntry> book_plugin_for(const PluginRegistry& registry, std::string_view id,
                                           const std::vector<std::filesystem::path>& folders) {
  // Backwards, so the last folder with this id wins, as it does in register_book_plugins where
  // later folders overwrite earlier ones.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (auto entry = registry.entry_of_folder(*folder, id)) return entry;
  }
  auto installed = registry.installed_entries();
  auto found = installed.find(std::string(id));
  if (found == installed.end()) return std::nullopt;
  return found->second;
}

model::PluginList list_plugins(const PluginRegistry& registry, const std::vector<std::filesystem::path>& folders) {
  model::PluginList list;
  for (auto& info : builtin_block_descriptions()) list.plugins.push_back({model::PluginOrigin::builtin, std::move(info)});
  for (const auto& [id, entry] : registry.installed_entries())
    list.plugins.push_back({model::PluginOrigin::installed, plugin_record(entry)});
  for (const auto& folder : folders) {
    auto entry = read_plugin_manifest(folder);
    if (!entry) {
      list.problems.push_back(plugin_problem(model::Severity::error, entry.error()));
      continue;
    }
    auto record = plugin_record(*entry);
    auto same = std::find_if(list.plugins.begin(), list.plugins.end(),
                             [&](const model::PluginListEntry& listed) { return listed.plugin.id == record.id; });
    if (same != list.plugins.end()) {
      // The warning is built before the erase, which invalidates `same`. A listed plugin without a
      // folder gives an empty path.
      std::filesystem::path before = same->plugin.dir.value_or(std::filesystem::path());
      list.problems.push_back(plugin_problem(model::Severity::warning, replaces_warning(record.id, entry->dir, before)));
      list.plugins.erase(same);
    }
    list.plugins.push_back({model::PluginOrigin::book, std::move(record)});
  }
  return list;
}

}  // namespace zenip::plugin
