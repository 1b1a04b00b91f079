#pragma once
// The plugin registry: every plugin the server knows, by id. Built once at the start
// from the home folder's `plugins` folder (origin installed); each book load registers
// the folders its zenip.toml names (origin book). Trust is not decided here: book
// plugins are registered and listed whatever the settings say, and what may run is
// decided when a block is rendered (host.hpp).
//
// Locks: `plugins` and `installed` have a readers-writer lock each; the start takes
// the read lock on plugins, then the write lock on installed; a book's registration
// the read lock on installed, then plugins. `generation` moves with every
// registration that adds or changes a plugin; the book cache watches it.
//
// Beside the id map the registry remembers the entry of every folder it registered,
// so that a page's block runs its own book's plugin and never one that another book
// brought under the same id (book_plugin_for).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/diagram.hpp"
#include "model/shared/plugin.hpp"
#include "plugin/manifest.hpp"

namespace zenip::plugin {

class PluginRegistry {
 public:
  // Registers the folders in order under the write lock; returns the ids registered
  // (with repetitions) and appends failures and replacements to `problems`.
  std::vector<std::string> register_folders(const std::vector<std::filesystem::path>& folders,
                                            std::vector<model::Diagnostic>& problems);
  // Copies the installed entries of `ids` into `installed` (the start's last step).
  void fix_installed(const std::vector<std::string>& ids);

  std::optional<PluginEntry> find(std::string_view id) const;
  std::map<std::string, PluginEntry> installed_entries() const;
  // The entry registered from this folder, when its id is `id`.
  std::optional<PluginEntry> entry_of_folder(const std::filesystem::path& folder, std::string_view id) const;

  const std::atomic<std::uint64_t>& generation() const { return generation_; }
  std::uint64_t generation_now() const { return generation_.load(std::memory_order_relaxed); }
  // What went wrong reading the installed plugins at the start.
  std::vector<model::Diagnostic> problems;

 private:
  mutable std::shared_mutex plugins_lock_;
  std::map<std::string, PluginEntry> plugins_;
  std::map<std::string, PluginEntry> by_folder_;  // key: the entry's folder as text; under plugins_lock_
  // The record of each entry of plugins_ as built when it was registered (its URLs carry
  // the change stamp of then), to tell a changed plugin; under plugins_lock_.
  std::map<std::string, model::PluginInfo> records_;
  mutable std::shared_mutex installed_lock_;
  std::map<std::string, PluginEntry> installed_;
  std::atomic<std::uint64_t> generation_{0};
};

// The registry of the plugins installed in `plugins_folder` (none, or a folder that
// cannot be listed: empty, no problem).
std::shared_ptr<PluginRegistry> load_plugin_registry(const std::optional<std::filesystem::path>& plugins_folder);

// Registers a book's plugin folders; returns what the book draws with: the built-in
// records, then the installed plugins and the book's own, in id order (the book's own
// entry where it shares an id with an installed one).
std::vector<model::PluginInfo> register_book_plugins(PluginRegistry& registry,
                                                     const std::vector<std::filesystem::path>& folders,
                                                     std::vector<model::Diagnostic>& problems);

// A copy of the registered entry for `id`, exact and case-sensitive.
std::optional<PluginEntry> find_plugin(const PluginRegistry& registry, std::string_view id);

// The plugin that draws a block of `id` in a book whose plugin folders are `folders`:
// the last of the book's own folders registered with that id, else the installed one.
// Never an entry another book brought.
std::optional<PluginEntry> book_plugin_for(const PluginRegistry& registry, std::string_view id,
                                           const std::vector<std::filesystem::path>& folders);

// The built-in records, the installed plugins and the manifests of `folders` read
// afresh (registering nothing), each with its origin; a book plugin with the id of an
// earlier entry takes its place at the end, with a warning.
model::PluginList list_plugins(const PluginRegistry& registry, const std::vector<std::filesystem::path>& folders);

// The record lists and pages see: browser URLs "/plugins/<id>/<path>?v=<stamp>".
model::PluginInfo plugin_record(const PluginEntry& entry);

// "plugin `<id>` in <new> replaces the one in <old>".
std::string replaces_warning(std::string_view id, const std::filesystem::path& now, const std::filesystem::path& before);

}  // namespace zenip::plugin
