/*
 * Runs one pull from start to end: the argument becomes a file key, the key a folder, and one
 * FigmaClient is passed by reference through the requests, so what an early answer teaches about
 * the header form serves the later ones. The variables come first, because the text styles need
 * them to turn variable ids into names. The remaining helpers build the settings template from the
 * same parsed file.
 */
#include "figma/pull.hpp"

#include <algorithm>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/unicode_case.hpp"
#include "figma/loader.hpp"
#include "figma/rest.hpp"
#include "figma/settings_files.hpp"
#include "figma/styles.hpp"
#include "integrations/figma_url.hpp"
#include "format/chars.hpp"
#include "settings/edit.hpp"

namespace zenip::figma {
namespace {

namespace stdfs = std::filesystem;

// The name cut before its first character that is no letter or digit, lower case.
std::string short_name(std::string_view name) {
  // Stops at the first other character instead of skipping it: "Color / Theme" gives "color", and
  // a name that starts with a symbol gives an empty string.
  std::u32string kept;
  for (char32_t c : format::decode_chars(name)) {
    if (!format::is_alphanumeric(c)) break;
    kept += c;
  }
  return text::unicode_lower(format::encode_chars(kept));
}

// The pointers lead into `file.collections`, so the result must not outlive `file`.
std::vector<const FigmaCollection*> listed_collections(const FigmaFile& file) {
  std::vector<const FigmaCollection*> listed;
  for (const auto& [id, collection] : file.collections) {
    if (!collection.remote && collection.modes.size() > 1) listed.push_back(&collection);
  }
  std::sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
  return listed;
}

// Builds a commented suggestion with the default mode as the value. A collection "Theme" with the
// modes Light (default) and Dark gives `# "Theme" = "Light"   # Light, Dark`.
std::string mode_line(const FigmaCollection& collection) {
  std::string default_name;
  std::string all;
  for (const auto& mode : collection.modes) {
    if (mode.id == collection.default_mode_id && default_name.empty()) default_name = mode.name;
    if (!all.empty()) all += ", ";
    all += mode.name;
  }
  return "# " + settings::toml_quote(collection.name) + " = " + settings::toml_quote(default_name) + "   # " + all +
         "\n";
}

std::optional<std::string> file_name_of(FigmaClient& client, std::string_view files_url) {
  try {
    const json::value meta = figma_get_json(client, std::string(files_url) + "/meta");
    const auto* file = meta.is_object() ? meta.get_object().if_contains("file") : nullptr;
    const auto* name = file && file->is_object() ? file->get_object().if_contains("name") : nullptr;
    if (name && name->is_string()) return std::string(name->get_string());
  } catch (const Error&) {
    // The name is only shown: the pull goes on without it.
  }
  return std::nullopt;
}

// The key becomes both a folder name and a part of the request address, so it has to pass
// is_folder_key before anything else uses it.
std::string key_of(std::string_view argument) {
  auto link = integrations::parse_figma_url(argument);
  if (!link || !integrations::is_folder_key(link->key)) {
    throw Error("`" + std::string(argument) + "` is no Figma file key or link");
  }
  return link->key;
}

stdfs::path created_folder(std::string_view key) {
  auto folder = figma_file_folder(key);
  if (!folder) throw Error(folder.error());
  fs::create_dirs(*folder);
  return *folder;
}

}  // namespace

std::string figma_toml_template(std::string_view key, std::string_view name, const FigmaFile& file) {
  const auto listed = listed_collections(file);
  std::string out = "# zenip: how the components of Figma file " + std::string(key) + " are drawn.\n";
  out += "name = " + settings::toml_quote(name) + "\n\n";
  // `name` and `background` must stay above `[modes]`: in TOML a key after a table header belongs
  // to that table.
  out += "# A color token drawn behind every component.\n";
  out += "# background = \"color/surface/base\"\n\n";
  out += "# The mode of a collection unless a block names another.\n[modes]\n";
  for (const auto* collection : listed) out += mode_line(*collection);
  out += "\n# Short names a block may use for a collection.\n[aliases]\n";
  for (const auto* collection : listed) {
    out += "# " + short_name(collection->name) + " = " + settings::toml_quote(collection->name) + "\n";
  }
  out += "\n# A font file for each family the tokens name.\n";
  out += "# [[fonts]]\n";
  out += "# family = \"Inter\"\n";
  out += "# file = \"~/fonts/Inter.ttf\"\n";
  out += "# settings = '\"opsz\" 16'   # font-variation-settings\n";
  out += "# transform = \"uppercase\"\n";
  return out;
}

// The argument and the token are checked before the folder is made, so a failure in either leaves
// no new folder behind.
json::value figma_pull(std::string_view argument) {
  const std::string key = key_of(argument);
  FigmaClient client = make_figma_client();
  const stdfs::path folder = created_folder(key);
  const std::string files_url = std::string(figma_api_base) + "/files/" + key;

  const json::value variables = figma_get_json(client, files_url + "/variables/local");
  // Parsed before it is written: an answer that cannot be read as variables throws here and leaves
  // the previous variables.json in place.
  auto file = read_figma_variables(key, variables);
  if (!file) throw Error(file.error());
  fs::write_file_atomic(folder / variables_file_name, json::to_compact(variables));

  const auto name = file_name_of(client, files_url);
  const auto styles = read_figma_styles(client, key, *file);
  fs::write_file_atomic(folder / text_styles_file_name, write_text_styles(styles));

  // The key stands in for a name that could not be fetched, while the answer below reports such a
  // name as null.
  const bool written =
      fs::create_new_file(folder / settings_file_name, figma_toml_template(key, name.value_or(key), *file));

  json::object answer;
  answer["file"] = key;
  answer["name"] = name ? json::value(*name) : json::value();
  answer["dir"] = folder.string();
  answer["variables"] = file->variables.size();
  answer["collections"] = file->collections.size();
  answer["text_styles"] = styles.size();
  answer["settings"] = written ? "written, fill in the fonts" : "kept";
  return answer;
}

}  // namespace zenip::figma
