/*
 * Reads a session's transcript backwards to learn the settings its agent runs with. The session id
 * is checked before it becomes part of a path, the file is looked for in the project folders, and
 * its tail is cut into lines that are parsed from the last to the first. The newest value found
 * stays, since a filled field isn't written again, and the walk stops once model and permission
 * are known or a record is too old.
 */
#include "agent/claude_transcript.hpp"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/json.hpp"
#include "core/text.hpp"

namespace zenip::agent {
namespace {

// Maps Claude Code's mode names to the ones used here. An unknown name gives nothing, so
// read_record leaves the permission open and an older record can still fill it.
std::optional<std::string> permission_of(std::string_view mode) {
  if (mode == "default" || mode == "manual" || mode == "dontAsk") return "supervised";
  if (mode == "acceptEdits") return "edits";
  if (mode == "auto") return "auto";
  if (mode == "plan") return "plan";
  if (mode == "bypassPermissions") return "full";
  return std::nullopt;
}

const json::value* member(const json::object& object, std::string_view key) { return object.if_contains(key); }

// One record, newest first: false once a record older than `since` ends the search.
bool read_record(const json::object& record, std::optional<time::Timestamp> since, model::Settings& found) {
  if (const auto* stamp = member(record, "timestamp"); stamp && stamp->is_string() && since) {
    auto at = time::parse_rfc3339(std::string_view(stamp->get_string()));
    // A record with no timestamp, or one that can't be parsed, isn't held to the limit; one
    // exactly at `since` still counts.
    if (at && *at < *since) return false;
  }
  if (!found.permission) {
    if (const auto* mode = member(record, "permissionMode"); mode && mode->is_string()) {
      found.permission = permission_of(std::string_view(mode->get_string()));
    }
  }
  const auto* type = member(record, "type");
  if (found.model || type == nullptr || !type->is_string() || type->get_string() != "assistant") return true;
  const auto* message = member(record, "message");
  const json::value* model = message && message->is_object() ? message->get_object().if_contains("model") : nullptr;
  // A name beginning with "<" is passed over, and the model is looked for in an older assistant
  // record.
  if (model == nullptr || !model->is_string() || model->get_string().starts_with("<")) return true;
  found.model = std::string(model->get_string());
  // Effort is taken only here, so it belongs to the same record as the model and stays empty if
  // that record has none.
  if (const auto* effort = member(record, "effort"); effort && effort->is_string()) {
    found.effort = std::string(effort->get_string());
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> claude_config_folder() {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("CLAUDE_CONFIG_DIR"); dir != nullptr && *dir != '\0') return dir;
  if (auto home = home_path::home_folder()) return *home / ".claude";
  return std::nullopt;
}

bool is_transcript_id(std::string_view id) {
  if (id.empty()) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<std::filesystem::path> find_claude_transcript(const std::string& session) {
  if (!is_transcript_id(session)) return std::nullopt;
  auto folder = claude_config_folder();
  if (!folder) return std::nullopt;
  std::error_code error;
  const auto entries = fs::folder_entries(*folder / "projects", error);
  if (error) return std::nullopt;
  for (const auto& entry : entries) {
    const std::filesystem::path candidate = entry.path() / (session + ".jsonl");
    // Has its own error code: a failure here rules out this entry only, and the search goes on.
    std::error_code unreadable;
    if (fs::is_regular_file(candidate, unreadable)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> read_file_tail(const std::filesystem::path& path) {
  fs::OwnedFd fd = fs::open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (!fd) return std::nullopt;
  const off_t length = os::lseek(fd.get(), 0, SEEK_END);
  if (length < 0) return std::nullopt;
  // With the limit of 524,288, a file of 600,000 bytes is read from 75,712. The cut can fall
  // inside a line or a character: a broken first line normally fails to parse and is skipped by
  // read_transcript_settings, a broken character is replaced.
  const off_t start = length > static_cast<off_t>(transcript_tail_bytes) ? length - static_cast<off_t>(transcript_tail_bytes) : 0;
  std::string bytes;
  if (fs::read_at(fd.get(), bytes, static_cast<std::size_t>(length - start), static_cast<std::uint64_t>(start)) != 0) {
    return std::nullopt;
  }
  return text::from_utf8_lossy(bytes);
}

std::optional<model::Settings> read_transcript_settings(const std::filesystem::path& path,
                                                        std::optional<time::Timestamp> since) {
  auto tail = read_file_tail(path);
  if (!tail) return std::nullopt;
  model::Settings found;
  auto lines = text::split_lines(*tail);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (found.model && found.permission) break;
    std::string_view line = *it;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A plain text search spares parsing the lines that name neither setting.
    if (line.find("\"model\"") == std::string_view::npos && line.find("\"permissionMode\"") == std::string_view::npos) {
      continue;
    }
    json::value record;
    try {
      record = json::parse(line);
    } catch (const std::exception&) {
      continue;
    }
    if (!record.is_object()) continue;
    // Relies on records being in time order: whatever stands before a too old one is taken as
    // older still.
    if (!read_record(record.get_object(), since, found)) break;
  }
  if (!found.model && !found.effort && !found.permission) return std::nullopt;
  return found;
}

}  // namespace zenip::agent
