/*
 * Pulls one animation module out of an installed desktop app and remembers the answer. A cache
 * lookup goes by agent: codex reads an ASAR archive (a fixed head, a JSON tree of its files, then
 * the file bytes), claude scans a folder of modules for one with a known export. What is read is
 * outside input, so a failed check ends in nothing. The cache's mutex guards only its map; the
 * file reading runs outside it.
 */
#include "agent/animation_assets.hpp"

#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <system_error>
#include <vector>

#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/text.hpp"

namespace zenip::agent {
namespace {

namespace stdfs = std::filesystem;

std::uint32_t little_endian(const char* bytes) {
  std::uint32_t value = 0;
  // Starts at the highest byte, so 10 02 00 00 (hex) gives 0x210, or 528. Without the cast a byte
  // of 0x80 or more could be sign-extended and overwrite the higher bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

bool read_exactly(const fs::OwnedFd& in, std::string& out, std::uint64_t size, std::uint64_t offset) {
  // A read that runs past the end of the file may come back short without an error, so the size is
  // compared too.
  return fs::read_at(in.get(), out, size, offset) == 0 && out.size() == size;
}

const json::object* folder_files(const json::value& entry) {
  const auto* folder = entry.if_object();
  const auto* files = folder != nullptr ? folder->if_contains("files") : nullptr;
  return files != nullptr ? files->if_object() : nullptr;
}

// The assets folder of the archive's tree: files/webview/files/assets/files.
const json::object* codex_assets(const json::value& header) {
  const json::object* files = folder_files(header);
  for (std::string_view name : {"webview", "assets"}) {
    const auto* next = files != nullptr ? files->if_contains(name) : nullptr;
    // A missing step leaves a null that the rest of the loop carries through, so a malformed tree
    // ends as null.
    files = next != nullptr ? folder_files(*next) : nullptr;
  }
  return files;
}

bool codex_stem(std::string_view stem) {
  return !stem.empty() && std::all_of(stem.begin(), stem.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

// The archived file's offset and size, when it lies inside the archive and within the cap.
std::optional<std::pair<std::uint64_t, std::uint64_t>> archived_extent(const json::value& entry) {
  const auto* file = entry.if_object();
  if (file == nullptr) return std::nullopt;
  if (const auto* unpacked = file->if_contains("unpacked"); unpacked != nullptr && unpacked->is_bool() && unpacked->get_bool()) {
    return std::nullopt;
  }
  const auto* size = file->if_contains("size");
  const auto* offset = file->if_contains("offset");
  if (size == nullptr || offset == nullptr || !offset->is_string()) return std::nullopt;
  std::uint64_t bytes = 0;
  // A parser may hold the same non-negative number as signed or unsigned, so both are taken;
  // negatives and fractions are refused.
  if (size->is_uint64()) {
    bytes = size->get_uint64();
  } else if (size->is_int64() && size->get_int64() >= 0) {
    bytes = static_cast<std::uint64_t>(size->get_int64());
  } else {
    return std::nullopt;
  }
  if (bytes > animation_size_limit) return std::nullopt;
  const auto& text = offset->get_string();
  std::uint64_t start = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), start);
  // The whole text must be one number: "12x" stops early at the x, and a value past 64 bits is an
  // error.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return std::pair{start, bytes};
}

bool is_js_file(const stdfs::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  // "a.min.js" counts, a file named just ".js" doesn't.
  return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "js";
}

}  // namespace

std::string asset_stem(std::string_view name) {
  while (name.ends_with(".js")) name.remove_suffix(3);
  return std::string(name);
}

std::optional<std::string> read_codex_animation(const stdfs::path& archive, std::string_view stem) {
  if (!codex_stem(stem)) return std::nullopt;
  // O_NONBLOCK keeps the open from hanging when the path is a named pipe with no writer.
  const fs::OwnedFd in = fs::open_file(archive, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (!in) return std::nullopt;
  std::string head;
  if (!read_exactly(in, head, 16, 0)) return std::nullopt;
  // The number at byte 4 is the size of the header block that starts at byte 8, the one at byte 12
  // the length of the JSON text at byte 16. File offsets count from the end of that block: with a
  // header size of 2000, an offset of 500 is read at 8 + 2000 + 500 = 2508.
  const std::uint64_t header_size = little_endian(head.data() + 4);
  const std::uint64_t json_length = little_endian(head.data() + 12);
  if (json_length > archive_header_limit) return std::nullopt;
  std::string text;
  if (!read_exactly(in, text, json_length, 16)) return std::nullopt;
  json::value header = json::parse_or_null(text);
  const json::object* assets = codex_assets(header);
  if (assets == nullptr) return std::nullopt;
  const std::string prefix = std::string(stem) + "_animation-";
  for (const auto& entry : *assets) {
    std::string_view name = entry.key();
    if (!name.starts_with(prefix) || !name.ends_with(".js")) continue;
    auto extent = archived_extent(entry.value());
    // The first matching name decides: when its extent or bytes can't be had, no later match is
    // tried.
    if (!extent) return std::nullopt;
    std::string bytes;
    if (!read_exactly(in, bytes, extent->second, 8 + header_size + extent->first)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

std::optional<std::string> read_claude_animation(const stdfs::path& folder, std::string_view stem) {
  if (stem != "spark") return std::nullopt;
  std::error_code error;
  const auto entries = fs::folder_entries(folder, error);
  if (error) return std::nullopt;
  std::vector<stdfs::path> modules;
  for (const auto& entry : entries) {
    if (is_js_file(entry.path())) modules.push_back(entry.path());
  }
  // Folder order is unspecified; sorting settles which module is picked when several match.
  std::sort(modules.begin(), modules.end());
  for (const auto& module : modules) {
    auto bytes = fs::read_regular_file(module);
    if (!bytes) continue;
    std::string_view tail(*bytes);
    // Cutting at 200 bytes can split a UTF-8 character, hence the lossy conversion before the
    // search.
    if (tail.size() > 200) tail.remove_prefix(tail.size() - 200);
    if (text::from_utf8_lossy(tail).find("export{e as mainSparkSheets}") != std::string::npos) return bytes;
  }
  return std::nullopt;
}

std::optional<std::string> AnimationAssetCache::read(std::string_view agent, std::string_view stem) {
  const std::string key = std::string(agent) + "/" + std::string(stem);
  {
    // The lock is dropped while the file is read, so a slow read holds up no other lookup. Two
    // callers that miss on the same key both read, and the later one stores over the earlier.
    std::lock_guard lock(mutex_);
    if (auto it = found_.find(key); it != found_.end()) return it->second;
  }
  std::optional<std::string> asset;
  if (agent == "codex" && places_.codex_archive) {
    asset = read_codex_animation(*places_.codex_archive, stem);
  } else if (agent == "claude" && places_.claude_assets) {
    asset = read_claude_animation(*places_.claude_assets, stem);
  }
  std::lock_guard lock(mutex_);
  // An empty answer is stored as well, so a failed lookup isn't tried again for the life of this
  // cache.
  found_[key] = asset;
  return asset;
}

}  // namespace zenip::agent
