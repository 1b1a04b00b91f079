/*
 * Turns a parsed block into HTML with its pictures embedded and a JSON object for the page.
 * render_figma_block reads the export, inlines its pictures and chooses a pulled file, from which
 * add_file_data fills in the rest. Only an export that is not named or cannot be read stops the
 * drawing; later problems add a diagnostic and leave a default in `data`. Modes are chosen before
 * anything is resolved, since tokens and background both depend on them.
 */
#include "figma/block.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>

#include "core/base64.hpp"
#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "figma/block_text.hpp"
#include "figma/loader.hpp"
#include "figma/local_files.hpp"
#include "figma/tokens.hpp"
#include "integrations/figma_url.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::figma {
namespace {

namespace stdfs = std::filesystem;
using model::Diagnostic;
using model::Severity;

constexpr std::uint32_t default_width = 393;

Diagnostic block_error(std::string message) { return Diagnostic{Severity::error, std::move(message), std::nullopt}; }
Diagnostic block_warning(std::string message, std::optional<std::uint32_t> line = std::nullopt) {
  return Diagnostic{Severity::warning, std::move(message), line};
}

// The export cut at its local pictures: text pieces as written, and between them the
// bytes of a picture whose `src` value they replace.
struct ExportPiece {
  // A view into the text being cut, which must outlive the pieces; only `picture` owns its bytes.
  std::string_view text;
  std::string picture;  // the bytes, when `type` is set
  std::string_view type;
};

// Cuts one `<img ... src="...">` tag: a readable local picture becomes a piece of its
// own; anything else stays text.
void cut_picture_tag(std::vector<ExportPiece>& pieces, std::string_view tag, const BlockFolders& folders,
                     const stdfs::path& export_folder) {
  static constexpr std::string_view marker = "src=\"";
  const auto open = tag.find(marker);
  const auto close = open == std::string_view::npos ? open : tag.find('"', open + marker.size());
  if (close == std::string_view::npos) {
    pieces.push_back({tag, {}, {}});
    return;
  }
  const std::string_view value = tag.substr(open + marker.size(), close - open - marker.size());
  std::optional<std::string> bytes;
  // A colon marks an address with a scheme, such as https: or data:, which is never looked up on
  // the disk.
  if (value.find(':') == std::string_view::npos) {
    bytes = read_book_file(folders.root, export_folder, value, picture_size_limit);
  }
  if (!bytes) {
    pieces.push_back({tag, {}, {}});
    return;
  }
  // The quotes stay in the text on either side: `src="a.png" alt` is cut into a piece ending in
  // `src="`, the picture, and a piece starting with `" alt`.
  pieces.push_back({tag.substr(0, open + marker.size()), {}, {}});
  pieces.push_back({{}, std::move(*bytes), picture_type(value)});
  pieces.push_back({tag.substr(close), {}, {}});
}

// The export with its local pictures as data addresses. The pictures are read first, so
// the result is allocated once.
std::string inline_pictures(std::string_view html, const BlockFolders& folders, const stdfs::path& export_folder) {
  std::vector<ExportPiece> pieces;
  // Each round removes a tag and the text before it from `html`, so the loop ends once no tag is
  // left; the last piece may be empty.
  while (true) {
    const auto start = html.find("<img");
    if (start == std::string_view::npos) {
      pieces.push_back({html, {}, {}});
      break;
    }
    pieces.push_back({html.substr(0, start), {}, {}});
    html.remove_prefix(start);
    const auto end = html.find('>');
    const std::size_t length = end == std::string_view::npos ? html.size() : end + 1;
    cut_picture_tag(pieces, html.substr(0, length), folders, export_folder);
    html.remove_prefix(length);
  }
  std::size_t size = 0;
  for (const auto& piece : pieces) {
    // 13 is the length of `data:` plus `;base64,`, and Base64 writes 4 characters for every 3
    // bytes begun. A picture of 5 bytes with type `image/png` takes 13 + 9 + (5 + 2) / 3 * 4 = 30.
    // The sum must follow what the loop below appends.
    size += piece.type.empty() ? piece.text.size() : 13 + piece.type.size() + (piece.picture.size() + 2) / 3 * 4;
  }
  std::string out;
  out.reserve(size);
  for (const auto& piece : pieces) {
    if (piece.type.empty()) {
      out += piece.text;
      continue;
    }
    out += "data:";
    out += piece.type;
    out += ";base64,";
    base64::append_encoded(out, piece.picture);
  }
  return out;
}

// Whether the text starts with what ends a custom property's name: a double quote,
// ")", "," or a white-space character.
bool ends_custom_property(std::string_view rest) {
  const char c = rest.front();
  if (c == '"' || c == ')' || c == ',') return true;
  // A trimmed view that starts elsewhere shows that the first character was white space; a rest of
  // nothing but white space trims to empty.
  const std::string_view trimmed = text::trim(rest);
  return trimmed.empty() || trimmed.data() != rest.data();
}

// The custom property names of "var(--...)" in the text, backslashes removed, sorted.
std::set<std::string> custom_properties(std::string_view html) {
  std::set<std::string> names;
  // Moves on by 4, past `var(` only, so the name keeps its two dashes and fallbacks are searched
  // too: `var(--a,var(--b))` gives `--a` and `--b`.
  for (auto at = html.find("var(--"); at != std::string_view::npos; at = html.find("var(--", at + 4)) {
    std::string_view rest = html.substr(at + 4);
    std::size_t end = 0;
    while (end < rest.size() && !ends_custom_property(rest.substr(end))) ++end;
    std::string name;
    for (char c : rest.substr(0, end)) {
      if (c != '\\') name += c;
    }
    names.insert(std::move(name));
  }
  return names;
}

// Sorting brings equal names together, which unique needs to drop repeats: two collections with
// one name are listed once.
std::string sorted_join(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// Suggestions for a warning: a collection with a single mode leaves nothing to pick.
std::string pickable_collections(const FigmaFile& file) {
  std::vector<std::string> names;
  for (const auto& [id, collection] : file.collections) {
    if (!collection.remote && collection.modes.size() >= 2) names.push_back(collection.name);
  }
  return sorted_join(std::move(names));
}

std::string mode_names(const FigmaCollection& collection) {
  std::string out;
  for (const auto& mode : collection.modes) {
    if (!out.empty()) out += ", ";
    out += mode.name;
  }
  return out;
}

// One wish for a mode; `line` is set only for wishes written in the block, so that a warning can
// point there.
struct Candidate {
  std::string key;
  std::string mode;
  std::optional<std::uint32_t> line;
};

// Applies the wishes from weakest to strongest: the file's settings, the book, then the block. If
// the settings say Light and the block says Dark for one collection, Dark stays. A wish with an
// unknown collection or mode adds a warning and leaves the earlier choice in place.
ModeChoices choose_modes(const FigmaFile& file, const book::BookSettings& book, const FigmaBlock& block,
                         std::vector<Diagnostic>& diagnostics) {
  std::vector<Candidate> candidates;
  for (const auto& [key, mode] : file.settings.modes) candidates.push_back({key, mode, std::nullopt});
  for (const auto& [key, mode] : book.modes) candidates.push_back({key, mode, std::nullopt});
  for (const auto& choice : block.choices) candidates.push_back({choice.collection, choice.mode, choice.line});
  ModeChoices chosen;
  for (const auto& candidate : candidates) {
    const FigmaCollection* collection = find_collection(file, candidate.key);
    if (collection == nullptr) {
      diagnostics.push_back(block_warning("`" + candidate.key + "` is no collection of the Figma file; with modes to pick: " +
                                              pickable_collections(file),
                                          candidate.line));
      continue;
    }
    const FigmaMode* mode = find_mode_by_name(*collection, candidate.mode);
    if (mode == nullptr) {
      diagnostics.push_back(block_warning(
          collection->name + " has no mode `" + candidate.mode + "`, only " + mode_names(*collection), candidate.line));
      continue;
    }
    // Stored under the collection's real name, so wishes made through an alias and through the
    // name meet in one entry.
    chosen[collection->name] = mode->name;
  }
  return chosen;
}

bool names_regular_file(const stdfs::path& path) {
  struct stat info {};
  return os::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

json::value optional_text(const std::optional<std::string>& text) { return text ? json::value(*text) : json::value(); }

// Null both for a block without `node:` and for a link that cannot be parsed, but only the second
// adds a warning. A link without a node keeps its key and gets a null `id`.
json::value node_value(const FigmaBlock& block, std::vector<Diagnostic>& node_warnings) {
  if (!block.node) return nullptr;
  auto link = integrations::parse_figma_url(*block.node);
  if (!link) {
    node_warnings.push_back(block_warning("`node:` is no link to a Figma node"));
    return nullptr;
  }
  return json::object{{"file", link->key}, {"id", link->node_id ? json::value(*link->node_id) : json::value()}};
}

// Which pulled file draws the block; an error diagnostic when none can be told.
std::optional<std::string> choose_file(const FigmaBlock& block, const book::BookSettings& book,
                                       std::vector<Diagnostic>& diagnostics) {
  // The block outranks the book, and the folder is listed only when neither names a file. A single
  // pulled file needs no naming; with none or several, an error is added.
  if (block.file) return block.file;
  if (book.file) return book.file;
  auto pulled = list_pulled_figma_files();
  if (pulled.size() == 1) return pulled.front();
  diagnostics.push_back(block_error(
      "no Figma file for the tokens: name one with `file:` or in `[figma]` of zenip.toml, after `zenip figma pull "
      "<file key>`"));
  return std::nullopt;
}

// What a loaded Figma file adds to the data: modes, background, tokens, text styles
// and fonts, with their warnings.
void add_file_data(json::object& data, const FigmaFile& file, const FigmaBlock& block, const book::BookSettings& book,
                   std::string_view html, std::vector<Diagnostic>& diagnostics) {
  for (const auto& warning : file.warnings) diagnostics.push_back(block_warning(warning));
  const ModeChoices modes = choose_modes(file, book, block, diagnostics);

  json::object tokens;
  std::vector<std::string> missing;
  // Holds the names the tokens themselves carry, since the text styles below are matched by those
  // and not by the spelling in the HTML.
  std::set<std::string> font_size_names;
  for (const auto& name : custom_properties(html)) {
    if (auto token = resolve_figma_token(file, name, modes)) {
      font_size_names.insert(token->name);
      tokens[name] = record::to_value(*token);
    } else {
      missing.push_back(name);
    }
  }
  if (!missing.empty()) {
    std::string joined;
    for (const auto& name : missing) joined += (joined.empty() ? "" : ", ") + name;
    diagnostics.push_back(block_warning(std::string(missing.size() == 1 ? "a token is" : "tokens are") +
                                        " not in the variables of " + file.settings.name.value_or(file.key) + ": " +
                                        joined));
  }

  json::array styles;
  // A style is sent only if its font size variable is among the tokens resolved for this export;
  // one without a `fontSize` entry is skipped.
  for (const auto& style : file.text_styles) {
    auto size = style.variables.find("fontSize");
    if (size != style.variables.end() && font_size_names.contains(size->second)) {
      styles.push_back(record::to_value(style));
    }
  }

  json::array fonts;
  for (std::size_t index = 0; index < file.settings.fonts.size(); ++index) {
    const auto& font = file.settings.fonts[index];
    if (!names_regular_file(home_path::expanded(font.file))) {
      diagnostics.push_back(block_warning("the font file of " + font.family + " is missing: " + font.file));
      continue;
    }
    // The URL carries the font's position in the settings, not in the array sent: if font 0 is
    // missing on disk, font 1 still gets `/font/1`.
    fonts.push_back(json::object{{"family", font.family},
                                 {"url", "/api/figma/" + file.key + "/font/" + std::to_string(index)},
                                 {"settings", optional_text(font.settings)},
                                 {"transform", optional_text(font.transform)}});
  }

  json::value background = nullptr;
  // The setting holds the variable's name without the leading dashes. One that does not resolve
  // leaves the background null, with no warning.
  if (file.settings.background) {
    if (auto token = resolve_figma_token(file, "--" + *file.settings.background, modes)) background = token->value;
  }

  json::array chosen;
  for (const auto& [collection, mode] : modes) chosen.push_back(json::object{{"collection", collection}, {"mode", mode}});
  data["file"] = json::object{{"key", file.key}, {"name", optional_text(file.settings.name)}};
  data["modes"] = std::move(chosen);
  data["background"] = std::move(background);
  data["tokens"] = std::move(tokens);
  data["textStyles"] = std::move(styles);
  data["fonts"] = std::move(fonts);
}

}  // namespace

// Diagnostics gather in a local list, starting with the parser's, and are moved over at each way
// out. The two early returns leave `html` and `data` as they were.
void render_figma_block(model::PluginRender& plugin, const BlockFolders& folders, const book::BookSettings& book,
                        FileCache& files) {
  const FigmaBlock block = parse_figma_block(plugin.source);
  std::vector<Diagnostic> diagnostics = block.diagnostics;
  plugin.diagnostics.clear();
  if (!block.src) {
    diagnostics.push_back(block_error("`src:` names no export, the HTML file to show"));
    plugin.diagnostics = std::move(diagnostics);
    return;
  }
  auto text = read_book_file(folders.root, folders.base, *block.src, export_size_limit);
  if (!text || !text::is_valid_utf8(*text)) {
    diagnostics.push_back(block_error(*block.src + " does not exist next to this page"));
    plugin.diagnostics = std::move(diagnostics);
    return;
  }
  // Pictures are relative to the export, not to the page: with `src: ui/card.html`, the picture
  // `a.png` is sought in `ui`.
  const stdfs::path export_folder = (folders.base / stdfs::path(*block.src)).parent_path();
  std::string html = inline_pictures(*text, folders, export_folder);

  // The keys are set before a file is looked for, so the page finds the same ones when no file
  // could be chosen or loaded.
  json::object data;
  data["src"] = *block.src;
  data["width"] = block.width.value_or(default_width);
  data["file"] = nullptr;
  data["node"] = nullptr;
  data["modes"] = json::array();
  data["background"] = nullptr;
  data["tokens"] = json::object();
  data["textStyles"] = json::array();
  data["fonts"] = json::array();
  std::shared_ptr<const FigmaFile> file;
  if (auto key = choose_file(block, book, diagnostics)) {
    auto loaded = load_figma_settings(files, *key);
    if (loaded) {
      file = std::move(*loaded);
    } else {
      diagnostics.push_back(block_error(loaded.error()));
    }
  }
  // Inlined pictures are Base64, which holds no "var(": the export's own text names the
  // same custom properties.
  if (file) add_file_data(data, *file, block, book, *text, diagnostics);
  std::vector<Diagnostic> node_warnings;
  data["node"] = node_value(block, node_warnings);
  diagnostics.insert(diagnostics.end(), node_warnings.begin(), node_warnings.end());
  plugin.html = std::move(html);
  plugin.data = std::move(data);
  plugin.diagnostics = std::move(diagnostics);
}

std::vector<std::string> list_pulled_figma_files() {
  std::vector<std::string> keys;
  stdfs::path folder;
  // Whatever the search for the home folder throws ends as an empty list, which choose_file turns
  // into a diagnostic.
  try {
    folder = settings::home_folder() / settings::home_files::figma;
  } catch (...) {
    return keys;
  }
  std::error_code error;
  const auto entries = fs::folder_entries(folder, error);
  if (error) return keys;
  for (const auto& entry : entries) {
    if (!names_regular_file(entry.path() / variables_file_name)) continue;
    keys.push_back(text::from_utf8_lossy(entry.path().filename().string()));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The result points into `file.collections` and is valid only as long as those are; null when
// nothing matches.
const FigmaCollection* find_collection(const FigmaFile& file, std::string_view key) {
  std::string name(key);
  // The first matching alias wins and is followed once; its target is not looked up as an alias
  // again.
  for (const auto& [alias, target] : file.settings.aliases) {
    if (text::equals_ascii_caseless(alias, key)) {
      name = target;
      break;
    }
  }
  const FigmaCollection* best = nullptr;
  int best_rank = -1;
  for (const auto& [id, collection] : file.collections) {
    if (!text::equals_ascii_caseless(collection.name, name)) continue;
    // Local counts 2 and exact case 1, so ranks run from 0 to 3: for the name `Color`, a local
    // `color` has 2 and beats a remote `Color` with 1. On a tie the collection met first stays.
    const int rank = (collection.remote ? 0 : 2) + (collection.name == name ? 1 : 0);
    if (rank > best_rank) {
      best = &collection;
      best_rank = rank;
    }
  }
  return best;
}

}  // namespace zenip::figma
