// The root record: config.toml read whole into `Config`.
#include "config/config.hpp"

#include "config/toml_source.hpp"
#include "core/error.hpp"
#include "core/record.hpp"

namespace zenip::record {

// Must stay in zenip::record: MigrationMark is an alias of std::variant, so argument-dependent
// lookup on its Tag searches zenip::record and std, not zenip::config. Being untagged, the value's
// own type picks the alternative: `true` gives the bool, `1` the number.
const Union& describe(Tag<config::MigrationMark>) {
  static const Union u = untagged<config::MigrationMark>("MigrationMark");
  return u;
}

}  // namespace zenip::record

namespace zenip::config {

using namespace record;

// Nearly all members are std::optional and stay none when their table is absent. `agents` is a
// plain map, so it is marked `defaulted` to come out empty instead.
const Struct& describe(Tag<Config>) {
  static const Struct table = structure(
      "Config",
      {
          field<&Config::url>("url"),
          field<&Config::migrated>("migrated"),
          field<&Config::agents>("agents", defaulted),
          field<&Config::dictation>("dictation"),
          field<&Config::appearance>("appearance"),
          field<&Config::conversations>("conversations"),
          field<&Config::shortcuts>("shortcuts"),
          field<&Config::git>("git"),
          field<&Config::github>("github"),
          field<&Config::jira>("jira"),
          field<&Config::confluence>("confluence"),
          field<&Config::gitlab>("gitlab"),
          field<&Config::linear>("linear"),
          field<&Config::slack>("slack"),
          field<&Config::figma>("figma"),
          field<&Config::jev>("jev"),
          field<&Config::superwhisper>("superwhisper"),
          field<&Config::herdr>("herdr"),
          field<&Config::plugins>("plugins"),
          field<&Config::server>("server"),
          field<&Config::privacy>("privacy"),
          field<&Config::developer>("developer"),
          field<&Config::projects>("projects"),
          field<&Config::editors>("editors"),
          field<&Config::flags>("flags"),
      },
      {.refuse_unknown = true});
  return table;
}

std::expected<Config, toml::ReadError> read_config_record(const toml::Value& root) {
  return toml::read_record<Config>(root);
}

std::expected<Config, toml::ReadError> try_read_config(std::string_view text) {
  auto document = toml::parse(text);
  // Parsing and record errors end up in the same expected, so one check below serves both; the
  // document is dereferenced only if parsing succeeded.
  auto config = document ? read_config_record(*document) : std::unexpected(std::move(document.error()));
  // read_config_record never sees the source text, so the error is completed here, where the text
  // is at hand.
  if (!config) toml::finish_error(config.error(), text);
  return config;
}

Config read_config(std::string_view text) {
  auto config = try_read_config(text);
  if (!config) throw Error(toml::display(config.error()));
  // The expected is a local about to end, so the record is moved out rather than copied.
  return std::move(*config);
}

ZENIP_RECORD_MEMBERS_MADE_HERE(Config);
bool Config::operator==(const Config&) const = default;

}  // namespace zenip::config
