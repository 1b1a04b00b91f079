#pragma once
// The plugin host: renders plugin blocks through the plugins' server halves. Decides
// trust first, keeps one running server half per plugin id and a cache of answers.
//
//   plugin::PluginHost host(home / "logs");
//   model::PluginRender block{.plugin = "cards", .lang = "cards", .source = body};
//   plugin::render_plugin_block(block, entry, host, {lang, source, page, root}, book_root);
//
// render_plugin_block never fails: every failure is the block's `error`; a book plugin
// that needs the human's trust gets `trust` (the book folder) and nothing runs.
//
// Locks: the slots mutex and the cache mutex are held only for a lookup, insertion or
// clearing. Each slot has its own mutex, held for a whole start-and-render, so one
// server half answers one request at a time while other plugins go on. Rendering
// blocks the calling thread (the server's blocking pool) for at most the answer limit.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/diagram.hpp"
#include "model/shared/plugin.hpp"
#include "plugin/manifest.hpp"
#include "plugin/server_half.hpp"

namespace zenip::plugin {

// What a server half answers to "render".
struct Rendered {
  std::optional<std::string> html;
  std::optional<json::value> data;
  std::vector<model::PluginPart> parts;
  std::vector<model::Diagnostic> diagnostics;
  bool operator==(const Rendered&) const = default;
};
const record::Struct& describe(record::Tag<Rendered>);

// The params of "render".
struct RenderParams {
  std::string lang;
  std::string source;
  std::string page;
  std::filesystem::path root;
};

// The most answers the cache keeps; the next one empties it first.
inline constexpr std::size_t render_cache_limit = 512;

class PluginHost {
 public:
  explicit PluginHost(std::optional<std::filesystem::path> log_folder = std::nullopt,
                      std::optional<std::filesystem::path> plugins_folder = std::nullopt)
      : log_folder_(std::move(log_folder)), plugins_folder_(std::move(plugins_folder)) {}

  // How long a server half may take to initialize and to answer a render.
  std::chrono::milliseconds answer_limit{10'000};
  // The answer limit as the error text names it, in seconds.
  int answer_limit_seconds = 10;

  const std::optional<std::filesystem::path>& log_folder() const { return log_folder_; }
  // The home folder's `plugins` folder: plugins inside it are installed, always trusted.
  const std::optional<std::filesystem::path>& plugins_folder() const { return plugins_folder_; }

  struct Slot {
    std::mutex lock;
    std::unique_ptr<ServerHalf> half;
  };
  std::shared_ptr<Slot> slot_of(const std::string& id);

  std::optional<Rendered> cached(std::uint64_t key);
  void remember(std::uint64_t key, const Rendered& rendered);
  // The pid of the running server half of `id`, or none (tests look at restarts).
  std::optional<int> running_pid(const std::string& id);

 private:
  std::optional<std::filesystem::path> log_folder_;
  std::optional<std::filesystem::path> plugins_folder_;
  std::mutex slots_mutex_;
  std::map<std::string, std::shared_ptr<Slot>> slots_;
  std::mutex cache_mutex_;
  std::unordered_map<std::uint64_t, Rendered> answers_;
};

struct TrustAllowed {};
struct TrustRefused {};
struct TrustNeeded {
  std::filesystem::path book_folder;
};
using TrustDecision = std::variant<TrustAllowed, TrustRefused, TrustNeeded>;

// Whether the plugin in `plugin_folder` may run for the book at `book_root` (its
// folder, or a file in it). Installed plugins (inside `plugins_folder`) always may; a
// book's plugins follow `plugins.book` ("never", "always", else "ask") and, under
// "ask", the trusted folders of `plugins.trusted`, each covering the books below it.
TrustDecision plugin_trust(const std::filesystem::path& plugin_folder, const std::filesystem::path& book_root,
                           const std::optional<std::filesystem::path>& plugins_folder);

// Fills `block` (its plugin, lang and source set by the caller).
void render_plugin_block(model::PluginRender& block, const PluginEntry& entry, PluginHost& host,
                         const RenderParams& params, const std::filesystem::path& book_root);

}  // namespace zenip::plugin
