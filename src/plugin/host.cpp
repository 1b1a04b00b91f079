/*
 * Renders a plugin block in stages, where an earlier one can end the work: the trust decision, the
 * browser module, the cache of answers and last the plugin's server half. The change stamp of the
 * plugin folder ties the later stages together: it is part of the cache key and is compared with
 * the stamp of the running half, so edited files lead to a new key and a new half. Cache hits are
 * served before the slot's lock is taken and do not wait for a slow render.
 */
#include "plugin/host.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "plugin/change_stamp.hpp"
#include "plugin/registry.hpp"
#include "settings/settings.hpp"

namespace zenip::plugin {

using namespace record;

const Struct& describe(Tag<Rendered>) {
  static const Struct s = structure("Rendered", {
                                                    field<&Rendered::html>("html"),
                                                    field<&Rendered::data>("data"),
                                                    field<&Rendered::parts>("parts", defaulted),
                                                    field<&Rendered::diagnostics>("diagnostics", defaulted),
                                                });
  return s;
}

namespace {

using HostClock = std::chrono::steady_clock;

// Canonical resolution fails for a path that does not exist, for instance; the path is then
// compared as it was spelled.
std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = fs::canonical(path, error);
  return error ? path : canonical;
}

bool is_folder_path(const std::filesystem::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The FNV-1a hash of the plugin folder, stamp, fence, page and source, joined by NUL.
std::uint64_t render_key(const PluginEntry& entry, std::uint64_t stamp, const RenderParams& params) {
  // The NUL keeps neighbouring parts apart: fence "a" with page "bc" and fence "ab" with page "c"
  // would otherwise give the same text and share one answer.
  std::string key = entry.dir.native();
  const std::string stamp_text = std::to_string(stamp);
  const std::string_view parts[] = {stamp_text, params.lang, params.page, params.source};
  for (std::string_view part : parts) {
    key += '\0';
    key += part;
  }
  return text::fnv1a64(key);
}

json::value render_request_params(const RenderParams& params) {
  // JSON text cannot carry a path that is not UTF-8, so the params as a whole become null.
  if (!text::is_valid_utf8(params.root.native())) return nullptr;
  json::object object;
  object["lang"] = params.lang;
  object["source"] = params.source;
  object["page"] = params.page;
  object["root"] = params.root.native();
  return object;
}

// Serves fresh and cached answers alike, so both fill the same fields.
void fill_from(model::PluginRender& block, const Rendered& rendered) {
  block.html = rendered.html;
  block.data = rendered.data;
  block.parts = rendered.parts;
  block.diagnostics = rendered.diagnostics;
}

// Steps 7 to 9 of a render, under the slot's lock: the running half (restarted when
// the plugin's files changed), then the request. Fills `block` or its `error`.
void render_in_slot(model::PluginRender& block, const PluginEntry& entry, PluginHost& host, PluginHost::Slot& slot,
                    std::uint64_t stamp, std::uint64_t key, const RenderParams& params) {
  const std::string& id = entry.manifest.id;
  // A half started from older files is dropped before the check below, which then starts a new one
  // with the current stamp.
  if (slot.half && slot.half->stamp() != stamp) slot.half.reset();
  if (!slot.half) {
    auto started = start_server_half(entry, host.log_folder(), stamp, host.answer_limit);
    if (!started) {
      block.error = started.error();
      // The slot stays empty, so the next render tries to start the half again.
      return;
    }
    slot.half = std::move(*started);
  }
  // The deadline is taken after the start, so time spent starting does not shorten the time for
  // the answer.
  auto answer = slot.half->request("render", render_request_params(params), clock::steady_now() + host.answer_limit);
  if (!answer) {
    block.error = answer.error().timed_out
                      ? fmt::format("plugin `{}` did not answer within {} seconds", id, host.answer_limit_seconds)
                      : answer.error().text;
    // A half whose request failed or timed out is not used again; the next render starts another.
    slot.half.reset();
    return;
  }
  Rendered rendered;
  try {
    rendered = record::from_value<Rendered>(*answer);
  } catch (const Error& error) {
    block.error = fmt::format("plugin `{}` answered in a shape zenip does not read: {}", id, error.message());
    // The half did answer, so it stays in the slot; only the answer is discarded and not cached.
    return;
  }
  host.remember(key, rendered);
  fill_from(block, rendered);
}

}  // namespace

std::shared_ptr<PluginHost::Slot> PluginHost::slot_of(const std::string& id) {
  std::lock_guard lock(slots_mutex_);
  // `operator[]` adds an empty pointer for a new id, and it is filled under the same lock, so two
  // threads asking at once get the same slot. The caller locks that slot only after this mutex is
  // released.
  auto& slot = slots_[id];
  if (!slot) slot = std::make_shared<Slot>();
  return slot;
}

std::optional<Rendered> PluginHost::cached(std::uint64_t key) {
  std::lock_guard lock(cache_mutex_);
  auto found = answers_.find(key);
  if (found == answers_.end()) return std::nullopt;
  // Copied while the lock is held, because `remember` may clear the map right afterwards.
  return found->second;
}

void PluginHost::remember(std::uint64_t key, const Rendered& rendered) {
  std::lock_guard lock(cache_mutex_);
  // Answers stored under an outdated stamp are not removed singly; they go with this clearing.
  if (answers_.size() >= render_cache_limit) answers_.clear();
  answers_[key] = rendered;
}

std::optional<int> PluginHost::running_pid(const std::string& id) {
  auto slot = slot_of(id);
  // Waits for a render of this plugin that is under way.
  std::lock_guard lock(slot->lock);
  if (!slot->half) return std::nullopt;
  return slot->half->pid();
}

TrustDecision plugin_trust(const std::filesystem::path& plugin_folder, const std::filesystem::path& book_root,
                           const std::optional<std::filesystem::path>& plugins_folder) {
  // Installed plugins are the user's own choice and always run. An older installation
  // gets no wider rule: a book cloned onto it runs nothing before the human says so.
  if (plugins_folder &&
      fs::path_starts_with(canonical_or_given(plugin_folder), canonical_or_given(*plugins_folder)))
    return TrustAllowed{};
  const config::Config config = settings::load_config_or_default();
  // A missing setting means "ask", and so in effect does any text other than the two tested below.
  const auto choice = config.plugins && config.plugins->book ? *config.plugins->book : std::string("ask");
  if (choice == "never") return TrustRefused{};
  if (choice == "always") return TrustAllowed{};
  // For a book given as a file, /b/book.md, the folder is /b; a path that cannot be examined is
  // treated like a file.
  const std::filesystem::path book_folder = is_folder_path(book_root) ? book_root : book_root.parent_path();
  const std::filesystem::path compared = canonical_or_given(book_folder);
  if (config.plugins) {
    for (const auto& trusted : config.plugins->trusted) {
      auto folder = canonical_or_given(std::filesystem::path(home_path::expanded(trusted)));
      if (fs::path_starts_with(compared, folder)) return TrustAllowed{};
    }
  }
  // Carries the folder as given, not the resolved form used for comparing.
  return TrustNeeded{book_folder};
}

void render_plugin_block(model::PluginRender& block, const PluginEntry& entry, PluginHost& host,
                         const RenderParams& params, const std::filesystem::path& book_root) {
  auto trust = plugin_trust(entry.dir, book_root, host.plugins_folder());
  if (std::holds_alternative<TrustRefused>(trust)) {
    block.error = "plugins a book brings are off, see Settings \u203a Plugins";
    return;
  }
  if (auto* needed = std::get_if<TrustNeeded>(&trust)) {
    block.trust = needed->book_folder.string();
    return;
  }
  block.module = plugin_record(entry).module;
  // A plugin without a server half is finished here, with its module set and no error.
  if (!entry.manifest.server) return;
  // Taken once, so the key and the running half are judged by the same state of the files.
  const std::uint64_t stamp = change_stamp(entry.dir);
  const std::uint64_t key = render_key(entry, stamp, params);
  if (auto hit = host.cached(key)) {
    fill_from(block, *hit);
    return;
  }
  auto slot = host.slot_of(entry.manifest.id);
  // Declared after `slot`, so the mutex is released before the pointer that keeps it alive.
  std::lock_guard lock(slot->lock);
  render_in_slot(block, entry, host, *slot, stamp, key, params);
}

}  // namespace zenip::plugin
