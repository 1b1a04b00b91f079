// Where the agent tools keep their settings, reading and writing Claude Code's
// settings.json, and the dialogue that asks before a change.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "integrations/hooks.hpp"

namespace zenip::integrations {
namespace {

// The variable's value when it is set (even to an empty text).
std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value);
}

void copy_to_backup(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  fs::copy_file(from, to, std::filesystem::copy_options::none, error);
  if (error) {
    throw Error("copying " + from.string() + " to " + to.string(), Error(error.message()));
  }
}

// A settings file that is a link (kept in a folder of dotfiles, say) is written where
// the link points, so the link stays.
std::filesystem::path write_target(const std::filesystem::path& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  std::filesystem::path target = fs::canonical(path, error);
  return error ? path : target;
}

// The permission bits of the file being replaced: settings may hold keys in their
// `env`, so a file only its owner could read stays that way.
unsigned kept_mode(const std::filesystem::path& path) {
  struct stat info {};
  if (os::stat(path.c_str(), &info) != 0) return 0644;
  return info.st_mode & 07777;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
  if (!text::is_valid_utf8(path.native())) throw Error("path contains invalid UTF-8 characters");
  return path.native();
}

std::filesystem::path claude_settings_path() {
  if (auto dir = env_path("CLAUDE_CONFIG_DIR")) return *dir / "settings.json";
  return home_path::home_folder_or_fail() / ".claude" / "settings.json";
}

std::filesystem::path opencode_plugins_dir() {
  if (auto dir = env_path("XDG_CONFIG_HOME")) return *dir / "opencode" / "plugins";
  return home_path::home_folder_or_fail() / ".config" / "opencode" / "plugins";
}

std::filesystem::path settings_backup_path(const std::filesystem::path& settings) {
  std::filesystem::path backup = settings;
  backup.replace_extension("json.before-zenip");
  return backup;
}

json::object read_settings_object(const std::filesystem::path& path) {
  auto text = fs::read_file_if_exists(path);
  if (!text) return {};
  if (!text::is_valid_utf8(*text)) {
    throw Error("reading " + path.string(), Error("stream did not contain valid UTF-8"));
  }
  json::value value;
  try {
    value = json::parse(*text);
  } catch (...) {
    throw Error(path.string() + " is no JSON, left alone", current_error());
  }
  if (!value.is_object()) throw Error(path.string() + " holds no JSON object, left alone");
  return std::move(value.get_object());
}

void write_settings(const std::filesystem::path& path, const json::object& settings) {
  std::error_code error;
  bool exists = fs::exists(path, error);
  if (exists) {
    std::filesystem::path backup = settings_backup_path(path);
    if (!fs::exists(fs::symlink_status(backup, error))) copy_to_backup(path, backup);
  } else if (path.has_parent_path()) {
    fs::create_dirs(path.parent_path());
  }
  fs::write_file_atomic(write_target(path), json::to_pretty(settings) + "\n", kept_mode(path));
}

bool accepts_answer(std::string_view line) {
  std::string_view answer = text::trim(line);
  return answer == "y" || answer == "Y" || answer == "j" || answer == "yes" || answer == "ja";
}

bool ask_to_confirm(const std::filesystem::path& path, const json::value& change, std::istream& in,
                    std::ostream& err) {
  err << "zenip changes " << path.string() << ":\n" << json::to_pretty(change) << "\nWrite it? [y/N] ";
  err.flush();
  std::string line;
  if (!std::getline(in, line)) {
    if (in.bad()) throw Error("reading standard input", Error("the read failed"));
    if (line.empty()) return false;  // the end of input
  }
  if (!text::is_valid_utf8(line)) throw Error("stream did not contain valid UTF-8");
  return accepts_answer(line);
}

bool confirm_changes(const std::filesystem::path& path, const json::value& change, bool yes) {
  if (yes) return true;
  if (::isatty(STDIN_FILENO) == 0) return false;
  return ask_to_confirm(path, change, std::cin, std::cerr);
}

}  // namespace zenip::integrations
