/*
 * Replaces a hunk's section by the line that encloses its first remaining or added line, found by
 * walking upwards through the new text. find_hunk_scopes picks the language from the path and
 * hands each hunk's line number to markdown_scope or code_scope. code_scope climbs by falling
 * indentation and lets judge_candidate decide whether a less indented line opens a scope. The
 * split lines are views into the new text, which must stay alive during the call.
 */
#include "review/scope.hpp"

#include <array>
#include <optional>

#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::review {

namespace {

// Matched as whole words anywhere before the first stop character: "public final class A {"
// counts, "classes" does not.
constexpr std::array<std::string_view, 23> scope_keywords = {
    "fn",     "fun",       "def",       "mod",      "func",      "enum",      "impl",        "init",
    "class",  "union",     "trait",     "object",   "struct",    "module",    "record",      "function",
    "protocol", "interface", "extension", "namespace", "companion", "constructor", "macro_rules!"};

// These matter only as the first word. Without them "else if (x) {" would pass as a declaration,
// being plain words before a parenthesis.
constexpr std::array<std::string_view, 30> control_words = {
    "if",   "else",  "for",   "while", "do",     "switch", "when", "match", "try",    "catch",
    "finally", "return", "throw", "new", "await", "yield",  "case", "loop",  "with",   "guard",
    "defer", "assert", "super", "this", "unsafe", "async",  "go",   "select", "elif", "except"};

// The first of these ends the head of a line, the part whose words are judged: "int add(int a)"
// has the head "int add".
constexpr std::string_view stop_characters = "\"'`(:<[{";

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& table, std::string_view word) {
  for (auto entry : table) {
    if (entry == word) return true;
  }
  return false;
}

// A final line feed adds no empty line, but blank lines between others are kept, so index i stays
// line i + 1 of the file. "a\r\n\nb" gives "a", "" and "b".
std::vector<std::string_view> split_text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find('\n', at);
    std::string_view line = text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

// Decodes to characters first, so white space outside ASCII separates words too.
std::vector<std::string> words_of(std::string_view head) {
  std::vector<std::string> words;
  std::u32string chars = format::decode_chars(head);
  std::u32string word;
  for (char32_t c : chars) {
    if (format::is_white_space(c)) {
      if (!word.empty()) words.push_back(format::encode_chars(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(format::encode_chars(word));
  return words;
}

bool is_markdown_heading(std::string_view line) {
  std::size_t hashes = 0;
  while (hashes < line.size() && line[hashes] == '#') ++hashes;
  // The space is required: "## Use" is a heading, "#tag" and a bare "##" are not.
  return hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == ' ';
}

// The text after "pub(...)" for a candidate that begins so.
std::string declaration_text(const std::string& t) {
  // The parenthesis would otherwise end the head at "pub" and hide the keyword: "pub(crate) fn
  // run()" becomes "fn run()".
  if (!t.starts_with("pub(")) return t;
  auto close = t.find(')');
  if (close == std::string::npos) return t;
  return std::string(format::trim_start(std::string_view(t).substr(close + 1)));
}

enum class Verdict { scope, skip };

// The order of the tests matters, as the first that applies decides. `t` must be trimmed, because
// its first and last characters are looked at.
Verdict judge_candidate(ScopeLanguage language, const std::string& t) {
  // Without known rules for the language, indentation alone decides: the nearest less indented
  // line is taken.
  if (language == ScopeLanguage::other) return Verdict::scope;
  if ((t.size() >= 2 && (t.starts_with("//") || t.starts_with("/*"))) || t.starts_with('*') || t.starts_with('#') ||
      t.starts_with('@')) {
    return Verdict::skip;
  }
  std::string d = declaration_text(t);
  auto stop = d.find_first_of(stop_characters);
  std::string head = d.substr(0, stop);
  auto words = words_of(head);
  if (words.empty()) return Verdict::skip;
  // Runs before the control words, so "async function load() {" is a scope although "async" is one
  // of them.
  for (const auto& word : words) {
    if (listed(scope_keywords, word)) return Verdict::scope;
  }
  if (listed(control_words, words.front()) || t.ends_with(';')) return Verdict::skip;
  // An assignment such as "total = sum(" opens no scope unless it binds a function.
  if (head.find('=') != std::string::npos) return is_function_binding(d) ? Verdict::scope : Verdict::skip;
  // Reached by a binding with a type, such as "const f: Handler = (e) => {": its head ends at the
  // colon, so it holds no "=".
  if (is_function_binding(d)) return Verdict::scope;
  if (stop == std::string::npos) return Verdict::skip;
  char c = d[stop];
  if (words.size() == 1) {
    // One word before a parenthesis may be a method or a call. Only in scripts does "render() {"
    // count, while "app.use(() => {" fails for its dot.
    bool method = language == ScopeLanguage::script && c == '(' && words[0].find('.') == std::string::npos &&
                  t.ends_with('{');
    return method ? Verdict::scope : Verdict::skip;
  }
  // "int add(int a) {" has two plain words before the parenthesis and counts; "a + b(c)" fails at
  // the "+".
  bool declaration = c == '(' && is_declaration_words(words) && words[0].find('.') == std::string::npos;
  return declaration ? Verdict::scope : Verdict::skip;
}

// `n` counts from 1 and its own line is not examined: for n = 5 the search starts at lines[3], the
// fourth line. The nearest heading wins, whatever its level.
std::optional<std::string> markdown_scope(const std::vector<std::string_view>& lines, std::size_t n) {
  if (n < 2) return std::nullopt;
  for (std::size_t line = n - 1; line >= 1; --line) {
    if (is_markdown_heading(lines[line - 1])) return std::string(text::trim(lines[line - 1]));
  }
  return std::nullopt;
}

// Suppose the line is indented by 8. "if (x) {" at 4 is no scope but lowers the bound to 4, so its
// siblings at 4 are passed over, and "void run() {" at 0 is returned.
std::optional<std::string> code_scope(ScopeLanguage language, const std::vector<std::string_view>& lines,
                                      std::size_t n) {
  std::size_t i = n - 1;
  if (i >= lines.size()) return std::nullopt;
  std::size_t bound = indent_width(lines[i]);
  for (std::size_t j = i; j-- > 0;) {
    // Nothing can be indented less than 0, so no line above encloses this one.
    if (bound == 0) return std::nullopt;
    std::string t(text::trim(lines[j]));
    if (t.empty()) continue;
    std::size_t width = indent_width(lines[j]);
    // A closing line must not lower the bound: the ") {" that ends a parameter list spread over
    // lines is often indented like its opening line, which would then be passed over.
    if (width >= bound || t.starts_with(')') || t.starts_with(']') || t.starts_with('}')) continue;
    // Lowered before the verdict, so that a rejected line still narrows the search to what
    // encloses it.
    bound = width;
    if (judge_candidate(language, t) == Verdict::scope) return t;
  }
  return std::nullopt;
}

}  // namespace

// A dot in a folder name does no harm: "a.d/file" yields "d/file", which no table lists, and so
// `other`.
ScopeLanguage scope_language(std::string_view path) {
  auto dot = path.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == path.size()) return ScopeLanguage::other;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) {
    c = text::ascii_lower(c);
  }
  static constexpr std::array<std::string_view, 2> markdown = {"md", "markdown"};
  static constexpr std::array<std::string_view, 8> script = {"ts", "js", "tsx", "jsx", "mjs", "cjs", "mts", "cts"};
  static constexpr std::array<std::string_view, 21> code = {
      "c",   "h",   "m",   "cc",   "mm",   "cs",   "go",   "kt",    "py",    "rb",    "rs",
      "cpp", "hpp", "kts", "php", "dart", "java", "scala", "swift", "gradle", "groovy"};
  if (listed(markdown, extension)) return ScopeLanguage::markdown;
  if (listed(script, extension)) return ScopeLanguage::script;
  if (listed(code, extension)) return ScopeLanguage::code;
  return ScopeLanguage::other;
}

// Tabs add a fixed 4 and do not align to stops: a space and a tab make 5.
std::size_t indent_width(std::string_view line) {
  std::size_t width = 0;
  for (char32_t c : format::decode_chars(line)) {
    if (c == U'\t') {
      width += 4;
    } else if (format::is_white_space(c)) {
      width += 1;
    } else {
      break;
    }
  }
  return width;
}

// "export const add = async (a, b) => a + b" loses "export ", then "const ", then "async ", and
// the rest begins with a parenthesis. That is enough without an arrow, as the parameters may run
// on over the next lines.
bool is_function_binding(std::string_view line) {
  if (line.starts_with("export ")) line.remove_prefix(7);
  std::size_t keyword = 0;
  for (std::string_view start : {"const ", "let ", "var "}) {
    // Keeps the keyword's length, which is both the sign that one was found and the place where
    // the search for "=" begins.
    if (line.starts_with(start)) keyword = start.size();
  }
  if (keyword == 0) return false;
  auto equals = line.find('=', keyword);
  if (equals == std::string_view::npos) return false;
  std::string_view value = format::trim_start(line.substr(equals + 1));
  if (value.starts_with("async ")) value = format::trim_start(value.substr(6));
  if (value.empty()) return false;
  return value.starts_with('(') || value.starts_with("function") || value.find("=>") != std::string_view::npos;
}

// An empty list gives true; judge_candidate has ruled that out before it asks.
bool is_declaration_words(const std::vector<std::string>& words) {
  static constexpr std::u32string_view extra = U"_$.?![]>";
  for (const auto& word : words) {
    for (char32_t c : format::decode_chars(word)) {
      if (!format::is_alphanumeric(c) && extra.find(c) == std::u32string_view::npos) return false;
    }
  }
  return true;
}

void find_hunk_scopes(model::DiffFile& file, std::string_view new_text) {
  ScopeLanguage language = scope_language(file.path);
  auto lines = split_text_lines(new_text);
  for (auto& hunk : file.hunks) {
    const model::DiffRow* anchor = nullptr;
    for (const auto& row : hunk.rows) {
      // Deleted rows have no place in the new text, and a blank line's indentation says nothing
      // about what encloses it. Unchanged rows can serve as the anchor too.
      if (row.kind != model::RowKind::del && !text::is_blank(row.text)) {
        anchor = &row;
        break;
      }
    }
    // Line numbers count from 1, so 0 would wrap in the subtractions that follow. A hunk without
    // an anchor keeps its section.
    if (anchor == nullptr || !anchor->new_ || *anchor->new_ == 0) continue;
    std::size_t n = *anchor->new_;
    // Lets through a number one past the end: markdown_scope reads only the lines above it, and
    // code_scope checks its own index.
    if (n - 1 > lines.size()) continue;
    auto scope = language == ScopeLanguage::markdown ? markdown_scope(lines, n) : code_scope(language, lines, n);
    if (scope) hunk.section = std::move(*scope);
  }
}

}  // namespace zenip::review
