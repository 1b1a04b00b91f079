// Every reader of HOME with HOME set, set to the empty text and unset. An empty HOME
// names no home: a reader that cannot go on without one fails "HOME is not set", one
// that offers or searches places offers and searches none below it, and nothing is
// ever joined to "" into a path below the working folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/claude_transcript.hpp"
#include "agent/sandbox_env.hpp"
#include "core/error.hpp"
#include "core/home_path.hpp"
#include "core/process.hpp"
#include "core/trash.hpp"
#include "ide/linux_editors.hpp"
#include "integrations/find_program.hpp"
#include "integrations/hooks.hpp"
#include "server/folders/start_folders.hpp"
#include "settings/detect.hpp"
#include "settings/home.hpp"
#include "settings/login_item.hpp"
#include "skill/skill.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// The working folder for one scope, so that a reader that joins "" would show it.
class ScopedCwd {
 public:
  explicit ScopedCwd(const stdfs::path& folder) : old_(stdfs::current_path()) { stdfs::current_path(folder); }
  ~ScopedCwd() { stdfs::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  stdfs::path old_;
};

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::string text_of(const std::optional<stdfs::path>& path) { return path ? path->string() : "none"; }

std::string sign_in(std::size_t row) {
  const std::string agents = std::string(ZENIP_FAKES_DIR) + "/agents";
  auto finder = [agents](std::string_view name) -> std::optional<stdfs::path> {
    stdfs::path path = stdfs::path(agents) / std::string(name);
    if (stdfs::exists(path)) return path;
    return std::nullopt;
  };
  const auto found = settings::detect_agent(settings::known_agents()[row], finder, [](std::string_view) { return false; });
  return found.signed_in == settings::SignIn::yes ? "yes" : "unknown";
}

struct Reader {
  std::string name;
  std::function<std::string()> answer;  // "fails: <message>" when it fails
  // The answers with HOME set (the text {home} stands for it), empty and unset.
  std::string with_home;
  std::string with_empty;
  std::string without;
};

std::string outcome(const Reader& reader) {
  try {
    return reader.answer();
  } catch (const Error& error) {
    return "fails: " + error.message();
  }
}

std::string with_home_named(std::string text, const std::string& home) {
  for (auto at = text.find("{home}"); at != std::string::npos; at = text.find("{home}")) text.replace(at, 6, home);
  return text;
}

TEST(HomeReaders, AnEmptyHomeIsNoHome) {
  TempDir dir;
  const stdfs::path home = dir / "ann";
  const stdfs::path cwd = dir / "work";
  // The sign-in files where each tool keeps them, below the home and below the
  // working folder: only the home's may count.
  for (const auto& base : {home, cwd}) {
    write_text(base / ".codex/auth.json", "{}");
    write_text(base / ".local/share/opencode/auth.json", R"({"anthropic":{}})");
  }
  ScopedCwd in_work(cwd);
  // Each reader's own variables out of the way, so that HOME alone decides.
  ScopedEnv zenip_home("ZENIP_HOME", nullptr);
  ScopedEnv claude_dir("CLAUDE_CONFIG_DIR", nullptr);
  ScopedEnv xdg_config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv xdg_data("XDG_DATA_HOME", nullptr);
  ScopedEnv xdg_dirs("XDG_DATA_DIRS", "/data");
  ScopedEnv autostart("ZENIP_LAUNCH_AGENTS_DIR", nullptr);
  ScopedEnv codex_home("CODEX_HOME", nullptr);
  ScopedEnv path("PATH", "/bin");
  ScopedEnv path_only("ZENIP_PATH_ONLY", nullptr);
  ScopedEnv profile("USERPROFILE", nullptr);

  const std::vector<Reader> readers = {
      {"the home folder", [] { return settings::home_folder().string(); }, "{home}/.config/zenip",
       "fails: HOME is not set", "fails: HOME is not set"},
      {"the installed skill", [] { return skill::skill_path().string(); }, "{home}/.claude/skills/zenip/SKILL.md",
       "fails: HOME is not set", "fails: HOME is not set"},
      {"Claude Code's settings for the hooks", [] { return integrations::claude_settings_path().string(); },
       "{home}/.claude/settings.json", "fails: HOME is not set", "fails: HOME is not set"},
      {"opencode's plugin folder", [] { return integrations::opencode_plugins_dir().string(); },
       "{home}/.config/opencode/plugins", "fails: HOME is not set", "fails: HOME is not set"},
      {"the start-at-login folder", [] { return settings::launch_agents_folder().string(); },
       "{home}/.config/autostart", "fails: HOME is not set", "fails: HOME is not set"},
      {"the Trash", [] { return fs::trash_folder().string(); }, "{home}/.local/share/Trash", "fails: HOME is not set",
       "fails: HOME is not set"},
      {"Claude Code's folder", [] { return text_of(agent::claude_config_folder()); }, "{home}/.claude", "none",
       "none"},
      {"the agent tools' search path",
       [] {
         std::vector<std::string> words;
         for (const auto& folder : integrations::search_folders()) words.push_back(folder.string());
         return joined(words);
       },
       "/bin /opt/homebrew/bin /usr/local/bin {home}/.local/bin {home}/.npm-global/bin {home}/.opencode/bin",
       "/bin /opt/homebrew/bin /usr/local/bin", "/bin /opt/homebrew/bin /usr/local/bin"},
      {"the start page's places",
       [] {
         std::vector<std::string> words;
         for (const auto& place : server::api::handle_start_places()) words.push_back(place.path + " as " + place.shown);
         return joined(words);
       },
       "{home}/Documents/zenip as ~/Documents/zenip", "", ""},
      {"the editors' applications folders",
       [] {
         std::vector<std::string> words;
         for (const auto& folder : ide::application_folders()) words.push_back(folder.string());
         return joined(words);
       },
       "{home}/.local/share/applications /data/applications", "/data/applications", "/data/applications"},
      {"Codex's sign-in", [] { return sign_in(2); }, "yes", "unknown", "unknown"},
      {"opencode's sign-in", [] { return sign_in(1); }, "yes", "unknown", "unknown"},
      {"the environment of programs started for the human",
       [] {
         // Its first pair: the rest are variables passed on as this process has them.
         ScopedEnv other_home("ZENIP_HOME", "/elsewhere");
         const auto pairs = agent::sandbox_env();
         return pairs.empty() ? std::string() : pairs.front().name + "=" + pairs.front().value;
       },
       "ZENIP_HOME=/elsewhere", "", ""},
      {"a setting's ~/", [] { return home_path::expanded("~/notes"); }, "{home}/notes", "~/notes", "~/notes"},
  };
  for (const auto& reader : readers) {
    {
      ScopedEnv set("HOME", home.string());
      EXPECT_EQ(outcome(reader), with_home_named(reader.with_home, home.string())) << reader.name << ", HOME set";
    }
    {
      ScopedEnv empty("HOME", "");
      EXPECT_EQ(outcome(reader), reader.with_empty) << reader.name << ", HOME empty";
    }
    {
      ScopedEnv unset("HOME", nullptr);
      EXPECT_EQ(outcome(reader), reader.without) << reader.name << ", HOME unset";
    }
  }
  // Nothing was made below the working folder: it holds the two files written above.
  std::vector<std::string> files;
  for (const auto& entry : stdfs::recursive_directory_iterator(cwd)) {
    if (!entry.is_directory()) files.push_back(stdfs::relative(entry.path(), cwd).generic_string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(joined(files), ".codex/auth.json .local/share/opencode/auth.json");
}

// The command line: an empty HOME takes USERPROFILE as a missing one does, and with
// neither `install-skill` fails and writes nothing where it runs.
TEST(HomeReaders, InstallSkillUnderAnEmptyHome) {
  TempDir dir;
  const stdfs::path cwd = dir / "work";
  const stdfs::path profile = dir / "profile";
  stdfs::create_directories(cwd);
  auto install = [&](std::optional<std::string> user_profile) {
    process::Command command;
    command.argv = {ZENIP_BINARY, "install-skill"};
    command.env = {{"HOME", ""}, {"CLAUDE_CONFIG_DIR", std::nullopt}, {"USERPROFILE", std::move(user_profile)}};
    command.cwd = cwd;
    return process::run(command);
  };

  const process::Result refused = install(std::nullopt);
  EXPECT_EQ(refused.exit_code, 1) << refused.stdout_text << refused.stderr_text;
  EXPECT_NE(refused.stderr_text.find("HOME is not set"), std::string::npos) << refused.stderr_text;
  EXPECT_EQ(refused.stdout_text.find("Installed"), std::string::npos) << refused.stdout_text;
  EXPECT_TRUE(stdfs::is_empty(cwd));

  const process::Result installed = install(profile.string());
  EXPECT_EQ(installed.exit_code, 0) << installed.stdout_text << installed.stderr_text;
  EXPECT_TRUE(stdfs::is_regular_file(profile / ".claude/skills/zenip/SKILL.md")) << installed.stdout_text;
  EXPECT_TRUE(stdfs::is_empty(cwd));
}

}  // namespace
}  // namespace zenip::testing
