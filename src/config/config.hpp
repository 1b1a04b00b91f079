#pragma once
// `Config`: the whole of config.toml, one field per top-level key. Only read, never
// written: the settings code edits the file's text and reads the edited text back
// through read_config before saving it.
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "config/records.hpp"
#include "config/toml.hpp"
#include "core/record.hpp"

namespace zenip::config {

// The marker `migrated`: the boolean the server writes, or the whole number that older
// builds wrote (`migrated = 1`), which must go on reading.
using MigrationMark = std::variant<bool, std::uint32_t>;

}  // namespace zenip::config

namespace zenip::record {
const Union& describe(Tag<config::MigrationMark>);
}  // namespace zenip::record

namespace zenip::config {

struct Config {
  ZENIP_RECORD_MEMBERS(Config);
  Text url;
  std::optional<MigrationMark> migrated;  // present or not is what counts
  std::map<std::string, Agent> agents;    // empty when absent
  std::optional<Dictation> dictation;
  std::optional<Appearance> appearance;
  std::optional<Conversations> conversations;
  std::optional<Shortcuts> shortcuts;
  std::optional<Git> git;
  std::optional<Github> github;
  std::optional<Jira> jira;
  std::optional<Confluence> confluence;
  std::optional<Gitlab> gitlab;
  std::optional<Switch> linear;
  std::optional<Switch> slack;
  std::optional<Figma> figma;
  std::optional<Jev> jev;
  std::optional<Superwhisper> superwhisper;
  std::optional<Herdr> herdr;
  std::optional<Plugins> plugins;
  std::optional<Server> server;
  std::optional<Privacy> privacy;
  std::optional<Developer> developer;
  std::optional<ProjectsConfig> projects;
  std::optional<EditorsConfig> editors;
  std::optional<std::map<std::string, bool>> flags;
  bool operator==(const Config&) const;
};
const record::Struct& describe(record::Tag<Config>);

// The text of config.toml as a `Config`, or the one reading error (text attached,
// secrets hidden). Nothing partial is ever returned.
std::expected<Config, toml::ReadError> try_read_config(std::string_view text);

// The same, failing with a zenip::Error whose message is the error's display.
Config read_config(std::string_view text);
// The name the settings code calls it by.
inline Config read_config_text(std::string_view text) { return read_config(text); }

// The top-level table, already parsed, as a `Config` (the error's text not attached).
std::expected<Config, toml::ReadError> read_config_record(const toml::Value& root);

}  // namespace zenip::config
