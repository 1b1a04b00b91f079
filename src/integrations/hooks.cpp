// The integration subcommands that run without a server, and opencode's plugin file.
#include "integrations/hooks.hpp"

#include <sys/stat.h>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "integrations/claude_hooks.hpp"
#include "integrations/opencode_plugin.hpp"
#include "integrations/report.hpp"

namespace zenip::integrations {
namespace {

constexpr std::string_view plugin_file = "zenip.js";

// A given folder wins, and then opencode_plugins_dir is not called, so a missing HOME cannot make
// this fail.
std::filesystem::path plugin_path(const std::optional<std::filesystem::path>& folder) {
  return (folder ? *folder : opencode_plugins_dir()) / plugin_file;
}

json::object result(const std::filesystem::path& path, bool changed) {
  return json::object{{"agent", "opencode"}, {"path", path_text(path)}, {"changed", changed}};
}

// Compares the whole plugin text with the file on disk and writes only when they differ, so a
// second install with the same program path changes nothing and asks nothing.
json::value install_opencode(const Install& install, std::string_view program, const Confirm& confirm) {
  std::filesystem::path path = plugin_path(install.path);
  std::string content = opencode_plugin_text(program);
  // Stays unset when the read fails for whatever reason. An unset value never equals `content`, so
  // the install goes on to the write.
  std::optional<std::string> current;
  try {
    current = fs::read_file(path);
  } catch (const Error&) {
  }
  if (current == content) return result(path, false);
  json::object change{{"write", path_text(path)}};
  // A dry run ends the test before `confirm` is called, so nobody is asked. Declining gives the
  // same record as a dry run, not an error.
  if (install.dry_run || !confirm(path, change, install.yes)) {
    json::object out = result(path, false);
    out["would_change"] = std::move(change);
    return out;
  }
  // The folder must exist before the write. A path that is only a file name has no parent to
  // create.
  if (path.has_parent_path()) fs::create_dirs(path.parent_path());
  fs::write_file_atomic(path, content);
  return result(path, true);
}

json::value uninstall_opencode(const Uninstall& uninstall) {
  std::filesystem::path path = plugin_path(uninstall.path);
  std::error_code error;
  (void)fs::status(path, error);
  // An error from the status call is reported as "changed" false rather than as a failure.
  if (error) return result(path, false);
  // A folder in the file's place is not ours to remove: remove_file then fails.
  if (os::unlink(path.c_str()) != 0) throw Error("removing " + path.string(), Error::from_errno(errno));
  return result(path, true);
}

// symlink_status does not follow links, so a link in the plugin's place does not count as
// installed. The catch covers opencode_plugins_dir, which throws without HOME.
bool opencode_plugin_installed() {
  try {
    std::error_code error;
    auto status = fs::symlink_status(plugin_path(std::nullopt), error);
    return !error && fs::is_regular_file(status);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

std::string_view agent_name(Agent agent) { return agent == Agent::claude ? "claude" : "opencode"; }

// /proc/self/exe is Linux's link to the running binary, and resolving it gives an absolute path
// that does not depend on PATH.
std::string program_path() {
  std::error_code error;
  std::filesystem::path self = fs::canonical("/proc/self/exe", error);
  if (error) return "zenip";
  return text::from_utf8_lossy(self.native());
}

json::value install_hooks(const Install& install, std::string_view program, const Confirm& confirm) {
  if (install.agent == Agent::claude) return install_claude_hooks(install, program, confirm);
  return install_opencode(install, program, confirm);
}

json::value uninstall_hooks(const Uninstall& uninstall, std::string_view) {
  if (uninstall.agent == Agent::claude) return uninstall_claude_hooks(uninstall);
  return uninstall_opencode(uninstall);
}

// Tests the alternatives in turn; ServerOnly is the one left over, and it reaches the throw.
// Installing from here uses confirm_changes as its dialogue, while install_hooks lets a caller
// pass another.
json::value install_agent_hooks(const Subcommand& command) {
  if (const auto* install = std::get_if<Install>(&command)) {
    return install_hooks(*install, program_path(), confirm_changes);
  }
  if (const auto* uninstall = std::get_if<Uninstall>(&command)) return uninstall_hooks(*uninstall, program_path());
  if (std::holds_alternative<Detect>(command)) return record::to_value(detect_report());
  throw Error("this command goes through the server");
}

bool hooks_installed(Agent agent) {
  return agent == Agent::claude ? claude_hooks_installed() : opencode_plugin_installed();
}

}  // namespace zenip::integrations
