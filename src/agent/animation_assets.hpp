#pragma once
// The agents' own animations for the pages: when the desktop app of an agent's maker is
// installed, the pages import its animation module instead of drawing their own. Claude's
// sprite sheets are a module in the app's asset folder; Codex's animations are files in
// its Electron archive (ASAR). Nothing here is shipped with zenip: the files are read
// from the installed app, once per server run, and kept in memory.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zenip::agent {

// The archive's header is read whole and an asset's bytes too: outside input, so both
// lengths are capped before anything is allocated.
inline constexpr std::uint64_t archive_header_limit = 64ull << 20;
inline constexpr std::uint64_t animation_size_limit = 32ull << 20;

// `name` with every trailing ".js" removed.
std::string asset_stem(std::string_view name);

// Codex: the first file of webview/assets whose name is the stem, "_animation-" and
// then anything ending in ".js". The stem must be letters a to z and "_". Nothing on
// any failure (missing file, short read, bad JSON, lengths past the caps).
std::optional<std::string> read_codex_animation(const std::filesystem::path& archive, std::string_view stem);

// Claude: for the stem "spark", the first .js file of the folder (by path) whose last 200
// bytes export `mainSparkSheets`. Nothing otherwise.
std::optional<std::string> read_claude_animation(const std::filesystem::path& folder, std::string_view stem);

// Where the makers' desktop apps keep their animations. Those apps are made for the
// other platform only: Linux installs neither, so by default there is no place, every
// answer is nothing and the pages draw their own animations.
struct AnimationPlaces {
  std::optional<std::filesystem::path> codex_archive;  // the app's app.asar
  std::optional<std::filesystem::path> claude_assets;  // the app's folder of asset modules
};

// Each agent and stem looked up once per server run; the answer (bytes or nothing) kept.
class AnimationAssetCache {
 public:
  AnimationAssetCache() = default;
  explicit AnimationAssetCache(AnimationPlaces places) : places_(std::move(places)) {}

  // "claude" or "codex" from its place; any other agent, or one without a place: nothing.
  std::optional<std::string> read(std::string_view agent, std::string_view stem);

 private:
  const AnimationPlaces places_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::optional<std::string>> found_;
};

}  // namespace zenip::agent
