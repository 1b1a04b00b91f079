/*
 * Turns the events of one code block into a finished page block. The fence's first word is
 * classified, and the outcome picks one of three paths: a diagram entry on the page with its id on
 * the block, a plugin request, or escaped HTML with the options for its lines. Small readers each
 * take one thing from the info string or the source, such as the language, a title or the
 * attributes. The diagram counter lives in the render state and carries over from block to block,
 * so blocks have to be handled in page order for the numbers to follow it.
 */
#include "render/fence_block.hpp"

#include "render/code_marks.hpp"
#include "core/text.hpp"
#include "format/svg/svg.hpp"
#include "render/html_writer.hpp"
#include "render/slug.hpp"

namespace zenip::render {

namespace {

std::string ascii_lower_fence(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = text::ascii_lower(c);
  return out;
}

bool is_info_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Whether an info string may hold options after its language: the options start after
// the first white space, and a string of visible ASCII alone (most fences: "mermaid",
// "cpp") has none, so the code marks need not read it.
bool has_options_room(std::string_view info) {
  for (char c : info) {
    auto b = static_cast<unsigned char>(c);
    if (b <= ' ' || b >= 0x7F) return true;
  }
  return false;
}

// Strips every leading and trailing `mark`.
std::string_view strip_marks(std::string_view text, char mark) {
  while (!text.empty() && text.front() == mark) text.remove_prefix(1);
  while (!text.empty() && text.back() == mark) text.remove_suffix(1);
  return text;
}

std::string fence_code(std::span<const Event> events) {
  std::string code;
  for (const auto& e : events)
    if (e.kind == EventKind::text) code.append(e.text);
  return code;
}

}  // namespace

std::function<FenceClass(std::string_view)> fence_classifier(const format::FormatRegistry& formats,
                                                             std::vector<BlockPluginFences> plugins) {
  // The plugin list moves into the closure, which then owns the names it compares; the registry is
  // only referred to.
  return [&formats, plugins = std::move(plugins)](std::string_view language) {
    std::string lower = ascii_lower_fence(language);
    for (const auto* f : formats) {
      bool answers = f->id() == lower;
      for (auto ext : f->extensions()) answers = answers || ext == lower;
      // Gives the format's own id rather than the word written, so a fence named by an extension
      // ends up with the same name as one named by the id. As formats are tried first, a plugin
      // cannot take over a word that a format answers to.
      if (answers) return FenceClass{FenceClass::Kind::diagram, std::string(f->id())};
    }
    for (const auto& p : plugins)
      for (const auto& fence : p.fences)
        if (fence == lower) return FenceClass{FenceClass::Kind::plugin, p.plugin};
    return FenceClass{};
  };
}

// `cpp,ignore` gives `cpp`; an info string that starts with `{` or white space gives an empty
// language.
std::string_view fence_language(std::string_view info) {
  std::size_t end = 0;
  while (end < info.size() && !is_info_space(info[end]) && info[end] != ',' && info[end] != '{') ++end;
  return info.substr(0, end);
}

// The first line must be `---`, and the first `title:` line before the next `---` decides. The
// lines `---`, `title: "Login"`, `---` give `Login`. An empty title ends the search instead of
// letting a later one count, and a title is found even if the closing `---` never comes.
std::optional<std::string> mermaid_fence_title(std::string_view source) {
  std::size_t at = 0;
  bool first = true;
  while (at <= source.size()) {
    std::size_t eol = source.find('\n', at);
    std::string_view line =
        text::trim(source.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at));
    // One past the size ends the loop after a last line without LF. A text that ends in LF gets
    // one more round with an empty line, which is why the loop tests with `<=`.
    at = eol == std::string_view::npos ? source.size() + 1 : eol + 1;
    if (first) {
      if (line != "---") return std::nullopt;
      first = false;
      continue;
    }
    if (line == "---") return std::nullopt;
    if (!line.starts_with("title:")) continue;
    std::string_view value = strip_marks(strip_marks(text::trim(line.substr(6)), '"'), '\'');
    value = text::trim(value);
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> svg_source_title(std::string_view source) {
  return format::svg::mark_svg_parts(source).title;
}

// For `cpp title="a b" source=x.cpp` the walk starts after `cpp`, reads the key `title` and the
// quoted `a b`, drops through the closing quote, then trims the next key to `source` and reads
// `x.cpp`. Each round removes at least the equals sign, so the loop ends. A repeated key gives a
// repeated pair.
std::vector<std::pair<std::string, std::string>> fence_attributes(std::string_view info) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t space = 0;
  while (space < info.size() && !is_info_space(info[space])) ++space;
  if (space >= info.size()) return pairs;
  // Whatever stands before a "=" is its key, bare words included: `diff source=x`
  // names the key "diff source", which is no attribute (the code marks read the same
  // text by words of their own).
  std::string_view rest = info.substr(space + 1);
  for (std::size_t equals = rest.find('='); equals != std::string_view::npos; equals = rest.find('=')) {
    std::string_view key = text::trim(rest.substr(0, equals));
    rest.remove_prefix(equals + 1);
    std::string_view value;
    if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
      std::size_t close = rest.find(rest.front(), 1);
      value = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
      rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    } else {
      // Only white space ends an unquoted value, so `source=a?b=c` keeps `a?b=c` and the second
      // equals sign starts no new key.
      std::size_t end = 0;
      while (end < rest.size() && !is_info_space(rest[end])) ++end;
      value = rest.substr(0, end);
      rest.remove_prefix(end);
    }
    if ((key == "title" || key == "source") && !value.empty()) pairs.emplace_back(key, value);
  }
  return pairs;
}

std::optional<model::CodeLines> code_lines(std::string_view info) {
  if (info.empty() || !has_options_room(info)) return std::nullopt;
  // The info string is put back on an empty fence so that `read_code_marks` parses it by the same
  // rules as a whole text. The block has no content lines here, so marks come back without being
  // held against any.
  auto blocks = read_code_marks("```" + std::string(info) + "\n```\n");
  if (blocks.empty()) return std::nullopt;
  auto& block = blocks.front();
  if (block.marks.empty() && block.notes.empty() && !block.diff) return std::nullopt;
  return model::CodeLines{block.start, std::move(block.marks), std::move(block.notes), block.diff};
}

std::string escape_html(std::string_view text) {
  std::string out;
  append_escaped(out, text);
  return out;
}

std::string code_block_html(std::string_view language, const std::vector<std::pair<std::string, std::string>>& pairs,
                            std::string_view code) {
  std::string out = "<pre";
  // Keys are written as given and only values are escaped; the pairs from `fence_attributes` can
  // have no key but `title` and `source`.
  for (const auto& [key, value] : pairs) {
    out += " data-";
    out += key;
    out += "=\"";
    append_escaped(out, value);
    out += '"';
  }
  out += "><code";
  if (!language.empty()) {
    out += " class=\"language-";
    append_escaped(out, language);
    out += '"';
  }
  out += '>';
  append_escaped(out, code);
  out += "</code></pre>\n";
  return out;
}

void fence_block(std::span<const Event> events, RenderedPage& page, RenderState& state, const RenderContext& context,
                 model::PageBlock& block) {
  // `events` must not be empty, and its first event is the one that carries the info string. An
  // indented block is treated as having none, so its language is empty.
  const Event& first = events.front();
  std::string_view info = first.fenced ? first.text : std::string_view();
  std::string_view language = fence_language(info);
  std::string code = fence_code(events);
  FenceClass kind = context.classify_fence ? context.classify_fence(language) : FenceClass{};
  if (kind.kind == FenceClass::Kind::diagram) {
    // Counted for titled diagrams too, so the number is the diagram's place on the page: an
    // untitled one after a titled one becomes `Diagram 2`.
    std::uint64_t n = ++state.diagram_count;
    auto title = kind.name == "svg" ? svg_source_title(code) : mermaid_fence_title(code);
    // The id starts with the language as the fence writes it, while `entry.format` gets the id of
    // the format that answered.
    std::string id(language);
    id += '-';
    id += title ? text_slug(*title) : std::to_string(n);
    // Written in place, with room for a page's few diagrams at the first: an entry is
    // large, and the list grown from one moved the entries before it again and again.
    if (page.diagrams.empty()) page.diagrams.reserve(8);
    model::DiagramEntry& entry = page.diagrams.emplace_back();
    entry.id = id;
    entry.title = title ? *title : "Diagram " + std::to_string(n);
    entry.format = kind.name;
    entry.source = std::move(code);
    entry.block = block.key;
    entry.line = block.start_line;
    block.kind = model::BlockKind::diagram;
    block.diagram = std::move(id);
    return;
  }
  if (kind.kind == FenceClass::Kind::plugin) {
    model::PluginRender plugin;
    plugin.plugin = kind.name;
    plugin.lang = std::string(language);
    // Copied, because the same text is moved into `block.text` below.
    plugin.source = code;
    block.kind = model::BlockKind::plugin;
    block.plugin = std::move(plugin);
    block.text = std::move(code);
    return;
  }
  block.kind = model::BlockKind::code;
  auto pairs = fence_attributes(info);
  block.code_lines = code_lines(info);
  // Without attributes the general writer renders the events; with them the tag is built here,
  // since it has to carry the data attributes. Both run before `code` is moved into the block's
  // text.
  block.html = pairs.empty() ? block_html(events, context, state, page.diagnostics, block.start_line)
                             : code_block_html(language, pairs, code);
  block.text = std::move(code);
}

}  // namespace zenip::render
