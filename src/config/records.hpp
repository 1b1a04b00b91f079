#pragma once
// The records of the tables of config.toml. Each holds what the file says: a field
// whose key is absent is none (std::nullopt), which differs from false, from the empty
// text and from an empty list. Only `kinds`, `trusted`, `rules` and `root` have a
// value of their own when absent. Fields stand in the declaration order of their keys.
// They are read with the record framework from TOML (config/toml_source.hpp) and are
// never written back to config.toml.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zenip::record {
template <class T>
struct Tag;
struct Struct;
struct Enum;
}  // namespace zenip::record

namespace zenip::config {

using Text = std::optional<std::string>;
using Flag = std::optional<bool>;
using TextList = std::optional<std::vector<std::string>>;

// ---- appearance and conversations ----

struct Appearance {
  Text theme;
  Text page_font;
  Text chat_font;
  Text page_size;
  Text chat_size;
  Text page_width;
  Text motion;
  Flag glossary;
  Flag page_progress;
  Flag favorite_children;
  TextList sections;
  bool operator==(const Appearance&) const = default;
};

struct Conversations {
  Flag auto_send;
  Flag auto_resolve;
  Flag suggestions;
  std::optional<std::uint8_t> floating_opacity;
  Text unread_dot;
  Flag check_ins;
  Text check_in_minutes;
  bool operator==(const Conversations&) const = default;
};

// ---- dictation and editors ----

struct Dictation {
  Flag cleanup;
  Text cleanup_agent;
  Text language;
  Flag learn;
  Flag index;
  Text index_agent;
  Text jira_site;
  Text jev_key;  // a secret: never printed or logged
  bool operator==(const Dictation&) const = default;
};

struct EditorsConfig {
  Flag enabled;
  Text default_;  // the key `default`
  std::map<std::string, std::string> kinds;  // empty when absent
  bool operator==(const EditorsConfig&) const = default;
};

// ---- privacy and developer ----

struct Privacy {
  Text external_images;
  Flag link_previews;
  bool operator==(const Privacy&) const = default;
};

struct Developer {
  Text log;
  std::optional<std::uint64_t> permission_wait;  // seconds
  std::optional<std::uint64_t> github_refresh;   // seconds
  Flag desktop;
  bool operator==(const Developer&) const = default;
};

// ---- project rules ----

enum class RootChoice { nearest, outermost };

struct Rule {
  std::string kind;
  std::string marker;
  RootChoice root = RootChoice::nearest;
  Text contains;
  bool operator==(const Rule&) const = default;
};

struct ProjectsConfig {
  std::vector<Rule> rules;  // empty when absent
  bool operator==(const ProjectsConfig&) const = default;
};

// ---- outside services ----

// `linear` and `slack`: only `enabled` true turns the integration on.
struct Switch {
  Flag enabled;
  bool operator==(const Switch&) const = default;
};

struct Figma {
  Flag enabled;
  Text auth;
  Text file;
  bool operator==(const Figma&) const = default;
};

struct Github {
  Flag enabled;
  Flag chips;          // on unless false
  Flag pull_requests;  // on unless false
  bool operator==(const Github&) const = default;
};

struct Jira {
  Flag enabled;
  Text site;
  Flag chips;  // on unless false
  bool operator==(const Jira&) const = default;
};

struct Confluence {
  Flag enabled;
  Text site;
  bool operator==(const Confluence&) const = default;
};

struct Gitlab {
  Flag enabled;
  TextList hosts;
  bool operator==(const Gitlab&) const = default;
};

// ---- dictation service, tools and plugins ----

struct Jev {
  Flag enabled;
  Flag detect;
  bool operator==(const Jev&) const = default;
};

struct Superwhisper {
  Flag enabled;
  Text recordings;
  bool operator==(const Superwhisper&) const = default;
};

struct Git {
  Text mode;
  Text path;
  bool operator==(const Git&) const = default;
};

struct Herdr {
  Flag enabled;
  Text path;
  bool operator==(const Herdr&) const = default;
};

struct Plugins {
  Text book;
  std::vector<std::string> trusted;  // empty when absent
  bool operator==(const Plugins&) const = default;
};

// ---- server and agents ----

struct Server {
  std::optional<std::uint16_t> port;
  Flag open_browser;
  Text browser;
  Text open_in;
  Flag start_at_login;
  bool operator==(const Server&) const = default;
};

struct Agent {
  std::vector<std::string> command;  // required
  bool operator==(const Agent&) const = default;
};

// ---- keyboard shortcuts ----

struct Shortcuts {
  Text pick;
  Text reopen_tab;
  Text review_target;
  Text review_next;
  Text review_previous;
  Text review_find_file;
  Text move_page;
  Text reveal_page;
  Text copy_block_link;
  Text turn_into_text;
  Text turn_into_heading_1;
  Text turn_into_heading_2;
  Text turn_into_heading_3;
  Text turn_into_task;
  Text turn_into_bullet;
  Text turn_into_numbered;
  Text turn_into_toggle;
  Text turn_into_code;
  Text turn_into_page;
  Text hide_ui;
  Text focus_all;
  Text focus_conversation;
  Text focus_code;
  bool operator==(const Shortcuts&) const = default;
};

// The field tables, each defined in the file of its family (found by the record
// framework through these declarations).
const record::Struct& describe(record::Tag<Appearance>);
const record::Struct& describe(record::Tag<Conversations>);
const record::Struct& describe(record::Tag<Dictation>);
const record::Struct& describe(record::Tag<EditorsConfig>);
const record::Struct& describe(record::Tag<Privacy>);
const record::Struct& describe(record::Tag<Developer>);
const record::Enum& describe(record::Tag<RootChoice>);
const record::Struct& describe(record::Tag<Rule>);
const record::Struct& describe(record::Tag<ProjectsConfig>);
const record::Struct& describe(record::Tag<Switch>);
const record::Struct& describe(record::Tag<Figma>);
const record::Struct& describe(record::Tag<Github>);
const record::Struct& describe(record::Tag<Jira>);
const record::Struct& describe(record::Tag<Confluence>);
const record::Struct& describe(record::Tag<Gitlab>);
const record::Struct& describe(record::Tag<Jev>);
const record::Struct& describe(record::Tag<Superwhisper>);
const record::Struct& describe(record::Tag<Git>);
const record::Struct& describe(record::Tag<Herdr>);
const record::Struct& describe(record::Tag<Plugins>);
const record::Struct& describe(record::Tag<Server>);
const record::Struct& describe(record::Tag<Agent>);
const record::Struct& describe(record::Tag<Shortcuts>);

}  // namespace zenip::config
