#pragma once
// The three files of a pulled Figma file, in the folder `figma/<file key>` of the home
// folder: `variables.json` (Figma's local variables, read by variables.hpp),
// `text-styles.json` (a list of TextStyle) and `figma.toml` (the human's Settings).
// Every pull rewrites the two JSON files; figma.toml is written once as a template and
// then belongs to the human.
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"

namespace zenip::figma {

inline constexpr std::string_view variables_file_name = "variables.json";
inline constexpr std::string_view text_styles_file_name = "text-styles.json";
inline constexpr std::string_view settings_file_name = "figma.toml";

// One entry of `fonts`: the font file of a family the tokens name.
struct FontConfig {
  std::string family;
  std::string file;  // "~/" stands for HOME
  std::optional<std::string> settings;   // font-variation-settings
  std::optional<std::string> transform;  // text-transform
  bool operator==(const FontConfig&) const = default;
};
const record::Struct& describe(record::Tag<FontConfig>);

// figma.toml: how the components of the file are drawn. Unknown keys are errors.
struct Settings {
  std::optional<std::string> name;
  std::optional<std::string> background;        // a color token's variable name
  std::map<std::string, std::string> modes;     // collection name to mode name
  std::map<std::string, std::string> aliases;   // short name to collection name
  std::vector<FontConfig> fonts;                // addressed by position
  bool operator==(const Settings&) const = default;
};
const record::Struct& describe(record::Tag<Settings>);

// One text style of the file, as text-styles.json holds it; unknown keys are ignored.
struct TextStyle {
  std::string name;
  std::string node;
  std::optional<std::string> family;
  std::optional<double> weight;
  std::optional<double> size;
  std::optional<std::string> line_height;  // "150%" or "24px"
  std::optional<double> letter_spacing;
  std::optional<double> paragraph_spacing;
  std::optional<std::string> text_case;
  std::map<std::string, std::string> variables;  // Figma property to variable name
  bool operator==(const TextStyle&) const = default;
};
const record::Struct& describe(record::Tag<TextStyle>);

// figma.toml read strictly: the settings, or the TOML reader's message.
std::expected<Settings, std::string> read_settings_text(std::string_view text);
// text-styles.json read: the styles, or the JSON reader's message.
std::expected<std::vector<TextStyle>, std::string> read_text_styles_text(std::string_view text);
// The styles as the pull writes them: indented by two spaces, every key, null for what
// a style lacks, numbers in floating-point form, no final line feed.
std::string write_text_styles(const std::vector<TextStyle>& styles);

}  // namespace zenip::figma
