#pragma once
// The answers of the setting methods: one setting with its effective value and where
// it comes from (`config.get` and the four changes), the whole settings page
// (`config.list`: every setting, the feature flags, the agent tools and the agents
// found, the git report) and the check of a git program the human typed
// (`settings.git_check`). Only written. (`config.agents` answers with the
// AgentsAnswer of model/settings/runtime.hpp.)
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/settings/runtime.hpp"

namespace zenip::model {

// One setting: its value as config.toml, the environment or the default gives it.
struct SettingEntry {
  std::string key;
  json::value value;   // null when the setting has none
  std::string source;  // "env", "file" or "default"
  std::optional<std::string> env;    // the row's override variable, whatever the source
  std::optional<std::string> sends;  // the row's notice
  bool operator==(const SettingEntry&) const = default;
};
const record::Struct& describe(record::Tag<SettingEntry>);

// A feature flag of the catalogue. Read strictly: each of the four keys once, no
// other key (or the array form).
struct Flag {
  std::string name;         // snake_case; the setting key is "flags." + name
  std::string title;        // short title for the settings page and messages
  std::string description;  // one paragraph for the settings page
  bool default_value = false;  // "default": on when config.toml does not say
  bool operator==(const Flag&) const = default;
};
const record::Struct& describe(record::Tag<Flag>);

// One agent tool as the settings page shows it. (The AgentProgram of model/settings/runtime.hpp
// leaves out the keys this one writes as null.)
struct AgentToolEntry {
  std::string name;
  std::string label;
  std::string provider;
  std::string program;
  std::optional<std::string> path;  // as found on the agent search path
  std::vector<std::string> command;  // the one-shot command zenip runs
  std::optional<std::vector<std::string>> configured;  // the command config.toml holds for it
  bool operator==(const AgentToolEntry&) const = default;
};
const record::Struct& describe(record::Tag<AgentToolEntry>);


// A git program described by its `--version` answer.
struct GitProgram {
  std::string path;
  std::optional<std::string> version;  // none when the answer names no version
  std::string line;                    // the answer itself
  bool operator==(const GitProgram&) const = default;
};
const record::Struct& describe(record::Tag<GitProgram>);

enum class GitState { none, found, builtin, chosen, chosen_missing };
const record::Enum& describe(record::Tag<GitState>);

enum class GitMode { auto_, builtin, system };
const record::Enum& describe(record::Tag<GitMode>);

// Which git the server uses and every git program found.
struct GitReport {
  GitState state = GitState::none;
  GitMode mode = GitMode::auto_;
  std::optional<GitProgram> program;
  std::optional<GitProgram> found;
  std::optional<std::string> chosen;  // git.path
  bool reads_too = false;
  std::vector<GitProgram> candidates;
  std::optional<std::string> reads;
  std::optional<std::string> diffs;
  std::optional<std::string> writes;
  std::string install;  // where to get git
  bool operator==(const GitReport&) const = default;
};
const record::Struct& describe(record::Tag<GitReport>);

// `config.list`: what the settings page shows.
struct SettingsOverview {
  std::vector<SettingEntry> settings;
  std::vector<Flag> flags;
  std::vector<AgentToolEntry> agents;
  std::vector<AgentOffer> offers;
  bool pending = false;  // the installation predates the settings
  std::optional<std::string> path;  // config.toml; none without a home folder
  GitReport git;
  bool operator==(const SettingsOverview&) const = default;
};
const record::Struct& describe(record::Tag<SettingsOverview>);

// `settings.git_check`: the program was stored as git.path ...
struct GitChosen {
  bool ok = true;
  std::string path;
  std::optional<std::string> version;
  bool operator==(const GitChosen&) const = default;
};
const record::Struct& describe(record::Tag<GitChosen>);

// ... or refused, storing nothing.
struct GitRefused {
  bool ok = false;
  std::string reason;  // "no_file", "no_git_in_folder" or "not_git"
  std::string error;   // the sentence the page shows
  std::string looked_for;
  bool operator==(const GitRefused&) const = default;
};
const record::Struct& describe(record::Tag<GitRefused>);

using GitCheckAnswer = std::variant<GitChosen, GitRefused>;
const record::Union& describe(record::Tag<GitCheckAnswer>);

}  // namespace zenip::model

// Their codecs are made in model/settings/settings_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SettingEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Flag);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentToolEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitProgram);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitState);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitMode);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitReport);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SettingsOverview);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitChosen);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitRefused);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GitCheckAnswer);
