/*
 * Maps the settings and text style structs to their keys on disk and reads and writes them through
 * those maps. Each `describe` overload is the single table for its type, used for both directions
 * where both exist. The readers report failure as an `unexpected` message instead of throwing, so
 * callers can show it.
 */
#include "figma/settings_files.hpp"

#include "config/toml.hpp"
#include "config/toml_source.hpp"
#include "core/error.hpp"

namespace zenip::figma {

using namespace zenip::record;

// The quoted strings are the keys users write in figma.toml. Because unknown keys are refused,
// renaming one here makes existing files that use the old key fail to read. The static is built on
// the first call, and the returned reference stays valid afterwards.
const Struct& describe(Tag<FontConfig>) {
  static const Struct s = structure("FontConfig",
                                    {
                                        field<&FontConfig::family>("family"),
                                        field<&FontConfig::file>("file"),
                                        field<&FontConfig::settings>("settings", omit_absent),
                                        field<&FontConfig::transform>("transform", omit_absent),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<Settings>) {
  static const Struct s = structure("Settings",
                                    {
                                        field<&Settings::name>("name", omit_absent),
                                        field<&Settings::background>("background", omit_absent),
                                        field<&Settings::modes>("modes", defaulted),
                                        field<&Settings::aliases>("aliases", defaulted),
                                        field<&Settings::fonts>("fonts", defaulted),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

// The keys are camel case where the members are not, as with `lineHeight` for `line_height`.
// `refuse_unknown` is not set here, unlike for the two types above, so a file with additional keys
// still reads.
const Struct& describe(Tag<TextStyle>) {
  static const Struct s = structure("TextStyle", {
                                                     field<&TextStyle::name>("name"),
                                                     field<&TextStyle::node>("node", defaulted),
                                                     field<&TextStyle::family>("family", null_absent),
                                                     field<&TextStyle::weight>("weight", null_absent),
                                                     field<&TextStyle::size>("size", null_absent),
                                                     field<&TextStyle::line_height>("lineHeight", null_absent),
                                                     field<&TextStyle::letter_spacing>("letterSpacing", null_absent),
                                                     field<&TextStyle::paragraph_spacing>("paragraphSpacing",
                                                                                          null_absent),
                                                     field<&TextStyle::text_case>("textCase", null_absent),
                                                     field<&TextStyle::variables>("variables", defaulted),
                                                 });
  return s;
}

// Reading has two stages that can fail separately: the text may be no valid TOML, or valid TOML
// may not fit Settings, for example through an unknown key. In both cases finish_error receives
// the original text before the error is turned into a message.
std::expected<Settings, std::string> read_settings_text(std::string_view text) {
  auto document = toml::parse(text);
  if (!document) {
    toml::finish_error(document.error(), text);
    return std::unexpected(toml::display(document.error()));
  }
  auto settings = toml::read_record<Settings>(*document);
  if (!settings) {
    toml::finish_error(settings.error(), text);
    return std::unexpected(toml::display(settings.error()));
  }
  return std::move(*settings);
}

// The JSON reader throws, so its Error is converted here to match the result style of
// read_settings_text. Exceptions of other types still pass through.
std::expected<std::vector<TextStyle>, std::string> read_text_styles_text(std::string_view text) {
  try {
    return record::from_text<std::vector<TextStyle>>(text);
  } catch (const Error& error) {
    return std::unexpected(std::string(error.what()));
  }
}

// The output follows the TextStyle table above, so a change to that table changes the written file
// and what read_text_styles_text accepts together.
std::string write_text_styles(const std::vector<TextStyle>& styles) { return record::to_pretty(styles); }

}  // namespace zenip::figma
