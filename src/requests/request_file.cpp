// The reader of request texts.
#include "requests/request_file.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::requests {
namespace {

// One scalar value and its length in bytes; an invalid byte reads as U+FFFD of length 1.
struct Decoded {
  char32_t value = 0;
  std::size_t size = 1;
};

// `at` must be inside the text. The returned size is at least 1 even for broken bytes, so the
// loops that add it always move on.
Decoded decode_at(std::string_view text, std::size_t at) {
  auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {byte, 1};
  // The lead byte tells the length; a stray continuation byte gives 0 and is read as invalid.
  std::size_t size = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
  if (size == 0 || at + size > text.size()) return {0xFFFD, 1};
  if (!text::is_valid_utf8(text.substr(at, size))) return {0xFFFD, 1};
  // The mask keeps the payload bits of the lead byte. For C3 A9 the size is 2 and the mask 0x1F: 3
  // shifted by six, joined with 0x29, gives U+00E9.
  char32_t value = byte & (0xFF >> (size + 1));
  for (std::size_t i = 1; i < size; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return {value, size};
}

bool white_at(std::string_view text, std::size_t at) {
  // The bounds check lets callers ask about the position just past the end, which is not white.
  return at < text.size() && format::is_white_space(decode_at(text, at).value);
}

// The position of the first byte after the white space that starts at `at`.
std::size_t skip_white(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    Decoded c = decode_at(text, at);
    if (!format::is_white_space(c.value)) break;
    at += c.size;
  }
  return at;
}

std::string_view trim_end_white(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return {};
  // The trimmed view points into `text`, so its offset plus its length is where the trailing white
  // space begins; the leading white space stays.
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

std::string_view trim_start_white(std::string_view text) { return text.substr(skip_white(text, 0)); }

bool is_blank(std::string_view text) { return text::trim(text).empty(); }

// Request and variable names may hold a '.', while directive words and header names, which use
// `is_word_char`, may not.
bool is_name_char(char32_t c) { return format::is_alphanumeric(c) || c == '-' || c == '.' || c == '_'; }

bool is_word_char(char32_t c) { return format::is_alphanumeric(c) || c == '-' || c == '_'; }

// The end of the run of characters at `at` that `keep` accepts.
template <class Keep>
std::size_t run_end(std::string_view text, std::size_t at, Keep keep) {
  while (at < text.size()) {
    Decoded c = decode_at(text, at);
    if (!keep(c.value)) break;
    at += c.size;
  }
  return at;
}

// --- recognisers -----------------------------------------------------------------

struct RequestLine {
  std::string_view method;
  std::string_view target;
};

// The method must start in the first column and be in capital letters A to Z. What follows the
// target is ignored: "GET /a HTTP/1.1" gives "GET" and "/a". Both views point into the line.
std::optional<RequestLine> read_request_line(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] >= 'A' && line[end] <= 'Z') ++end;
  if (end == 0 || !white_at(line, end)) return std::nullopt;
  std::size_t target_start = skip_white(line, end);
  std::size_t target_end = run_end(line, target_start, [](char32_t c) { return !format::is_white_space(c); });
  if (target_end == target_start) return std::nullopt;
  return RequestLine{line.substr(0, end), line.substr(target_start, target_end - target_start)};
}

std::optional<HttpVariable> read_variable_line(std::string_view line, std::uint32_t number) {
  if (!line.starts_with('@')) return std::nullopt;
  auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // The first '=' splits, so "@host = a=b" gives "host" and "a=b". Just the end of the name is
  // trimmed: a blank right after '@' makes the name invalid.
  std::string_view name = trim_end_white(line.substr(1, equals - 1));
  if (!is_valid_request_name(name)) return std::nullopt;
  return HttpVariable{std::string(name), std::string(text::trim(line.substr(equals + 1))), number};
}

struct Directive {
  std::string_view word;
  std::string_view text;
};

std::optional<Directive> read_directive(std::string_view line) {
  std::size_t at;
  if (line.starts_with('#')) {
    at = 1;
  } else if (line.starts_with("//")) {
    at = 2;
  } else {
    return std::nullopt;
  }
  at = skip_white(line, at);
  if (at >= line.size() || line[at] != '@') return std::nullopt;
  std::size_t word_end = run_end(line, at + 1, is_word_char);
  std::string_view word = line.substr(at + 1, word_end - at - 1);
  // Other words make the line an ordinary comment. The whole word is compared, so "# @names x" is
  // not taken for `name`.
  if (word != "name" && word != "param" && word != "header" && word != "no-cookie-jar") return std::nullopt;
  return Directive{word, text::trim(line.substr(word_end))};
}

// Compares without regard to ASCII case; `lower_word` must already be in lower case.
bool equals_lower(std::string_view text, std::size_t at, std::string_view lower_word) {
  if (at + lower_word.size() > text.size()) return false;
  for (std::size_t i = 0; i < lower_word.size(); ++i) {
    char c = text[at + i];
    c = text::ascii_lower(c);
    if (c != lower_word[i]) return false;
  }
  return true;
}

// Whether the character before `at` is white space or a `.` (or `at` is the start).
bool word_starts_at(std::string_view text, std::size_t at) {
  if (at == 0) return true;
  if (text[at - 1] == '.') return true;
  // Steps back over continuation bytes to the lead byte of the previous character. The size check
  // below refuses a broken sequence that does not end exactly at `at`.
  std::size_t back = at - 1;
  while (back > 0 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
  Decoded previous = decode_at(text, back);
  return back + previous.size == at && format::is_white_space(previous.value);
}

// The option values after a keyword: trimmed, one leading ':' dropped, trimmed again.
std::string_view options_text(std::string_view after) {
  after = text::trim(after);
  if (after.starts_with(':')) after.remove_prefix(1);
  return text::trim(after);
}

// Splits a hint into name, description and options. "limit: Page size. Options: 10, 20, 50." gives
// the name "limit", the hint "Page size" and the options "10", "20" and "50". Without a usable
// keyword the whole rest is the description.
HttpHint read_hint(std::string_view text) {
  HttpHint hint;
  std::size_t name_end = run_end(text, 0, [](char32_t c) { return c != ':' && !format::is_white_space(c); });
  hint.name = std::string(text.substr(0, name_end));
  std::size_t rest_start = name_end;
  while (rest_start < text.size() && text[rest_start] == ':') ++rest_start;
  std::string_view rest = text::trim(text.substr(rest_start));

  std::optional<std::size_t> keyword_at;
  std::size_t keyword_size = 0;
  // Each word is searched through the whole text before the next one is tried, so "optionen" wins
  // even over an "options" that stands earlier.
  for (std::string_view word : {std::string_view("optionen"), std::string_view("options"), std::string_view("option")}) {
    for (std::size_t at = 0; at + word.size() <= rest.size() && !keyword_at; ++at) {
      if (!equals_lower(rest, at, word) || !word_starts_at(rest, at)) continue;
      std::size_t after = at + word.size();
      // Refuses longer words that merely begin like the keyword, such as "optional".
      if (after < rest.size() && format::is_alphanumeric(decode_at(rest, after).value)) continue;
      // A keyword with nothing after it stays part of the description, as in "Pick options".
      if (options_text(rest.substr(after)).empty()) continue;
      keyword_at = at;
      keyword_size = word.size();
    }
    if (keyword_at) break;
  }

  std::string_view before = keyword_at ? rest.substr(0, *keyword_at) : rest;
  // Blanks and dots can alternate, so trimming repeats until nothing changes: "Size . ." ends as
  // "Size", where a single pass would leave a dot.
  while (!before.empty()) {
    std::string_view trimmed = trim_end_white(before);
    while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
    if (trimmed.size() == before.size()) break;
    before = trimmed;
  }
  hint.hint = std::string(before);
  if (!keyword_at) return hint;

  std::string_view options = options_text(rest.substr(*keyword_at + keyword_size));
  std::size_t at = 0;
  // `<=` lets the piece after the last comma be visited; there `end` is the size, and `end + 1`
  // ends the loop. Empty pieces are dropped, so "a,,b" gives two options.
  while (at <= options.size()) {
    std::size_t comma = options.find(',', at);
    std::size_t end = comma == std::string_view::npos ? options.size() : comma;
    std::string_view piece = text::trim(options.substr(at, end - at));
    while (!piece.empty() && piece.back() == '.') piece.remove_suffix(1);
    if (!piece.empty()) hint.options.emplace_back(piece);
    at = end + 1;
  }
  return hint;
}

// '<' marks a script stored in `pre`, '>' one stored in `post`.
enum class ScriptKind { pre, post };

struct ScriptLine {
  ScriptKind kind;
  std::string_view opening;  // the text after `{%`
};

std::optional<ScriptLine> read_script_line(std::string_view line) {
  std::string_view rest = trim_start_white(line);
  if (rest.empty() || (rest[0] != '<' && rest[0] != '>')) return std::nullopt;
  ScriptKind kind = rest[0] == '<' ? ScriptKind::pre : ScriptKind::post;
  rest = trim_start_white(rest.substr(1));
  // White space may stand between the sign and `{%`. A line with the sign alone is no script line
  // and is read like any other.
  if (!rest.starts_with("{%")) return std::nullopt;
  return ScriptLine{kind, rest.substr(2)};
}

// The script text of a line that ends a script: the line without trailing white space
// and without its final `%}`.
std::optional<std::string_view> script_end_text(std::string_view line) {
  std::string_view trimmed = trim_end_white(line);
  if (!trimmed.ends_with("%}")) return std::nullopt;
  return trimmed.substr(0, trimmed.size() - 2);
}

// Blank lines at both ends dropped, the common indentation (in characters) removed.
std::string assemble_script(const std::vector<std::string_view>& lines) {
  std::size_t first = 0;
  std::size_t last = lines.size();
  while (first < last && is_blank(lines[first])) ++first;
  while (last > first && is_blank(lines[last - 1])) --last;
  std::size_t indent = std::numeric_limits<std::size_t>::max();
  for (std::size_t i = first; i < last; ++i) {
    // Blank lines inside the script do not count, or an empty one would bring the common
    // indentation down to 0.
    if (is_blank(lines[i])) continue;
    std::size_t count = 0;
    for (std::size_t at = 0; white_at(lines[i], at); at += decode_at(lines[i], at).size) ++count;
    indent = std::min(indent, count);
  }
  std::string script;
  for (std::size_t i = first; i < last; ++i) {
    std::string_view line = lines[i];
    std::size_t at = 0;
    // Characters are dropped, not bytes, and a tab counts as one. "    a" and "      b" have the
    // indentation 4 and become "a" and "  b"; a blank line shorter than that becomes empty.
    for (std::size_t dropped = 0; dropped < indent && at < line.size(); ++dropped) at += decode_at(line, at).size;
    if (i > first) script += '\n';
    script.append(line.substr(std::min(at, line.size())));
  }
  return script;
}

// --- the reader -------------------------------------------------------------------

enum class State { pre, query, headers, blank, body, done };

// Reads the lines in one pass as a state machine: `pre` until the request line, `query` for
// parameter lines, `headers`, `blank` until the first body line, then `body`. A script after the
// query part leads to `done`, which lasts until the next "###". The lines are views, so the text
// must outlive the reader, and `read` moves the result out, so it works once.
class Reader {
 public:
  explicit Reader(std::string_view text) : lines_(request_lines(text)) {}

  HttpFile read() {
    for (std::size_t i = 0; i < lines_.size(); ++i) read_line(static_cast<std::uint32_t>(i), lines_[i]);
    // The last request has no "###" after it to complete it.
    finish_request();
    return std::move(file_);
  }

 private:
  struct OpenScript {
    ScriptKind kind;
    std::vector<std::string_view> lines;
  };

  std::vector<std::string_view> lines_;
  HttpFile file_;
  // The request being read; it enters `file_` when `finish_request` runs.
  std::optional<HttpRequest> current_;
  State state_ = State::pre;
  // Set from an opening `{%` until the line that ends with `%}`.
  std::optional<OpenScript> script_;
  // Comment lines seen before any request exists; their directives are applied when a request line
  // starts one without a "###".
  std::vector<std::string_view> remembered_;
  // The body is the range of line indexes from `body_first_` up to, but not including,
  // `body_end_`.
  std::optional<std::uint32_t> body_first_;
  std::uint32_t body_end_ = 0;

  // Needs a current request. A later script of the same kind replaces the earlier one.
  void store_script(ScriptKind kind, std::string text) {
    (kind == ScriptKind::pre ? current_->pre : current_->post) = std::move(text);
  }

  void read_line(std::uint32_t number, std::string_view line) {
    // Tested first, because an open script owns each line, even one that starts with "###" or
    // looks like a header.
    if (script_) {
      if (auto end = script_end_text(line)) {
        script_->lines.push_back(*end);
        store_script(script_->kind, assemble_script(script_->lines));
        script_.reset();
      } else {
        script_->lines.push_back(line);
      }
      return;
    }
    if (current_) {
      if (auto script = read_script_line(line)) {
        // Opened and closed on one line: "< {% x(); %}" stores "x();" at once.
        if (auto end = script_end_text(script->opening)) {
          store_script(script->kind, std::string(text::trim(*end)));
        } else {
          script_ = OpenScript{script->kind, {}};
          if (!is_blank(script->opening)) script_->lines.push_back(script->opening);
        }
        // In `pre` and `query` the state stays, so the request line or its parameters and headers
        // can still follow the script.
        if (state_ == State::headers || state_ == State::blank || state_ == State::body) state_ = State::done;
        return;
      }
    }
    if (state_ == State::done && !line.starts_with("###")) return;
    if (line.starts_with("###")) return begin_section(number, line.substr(3));
    if (state_ == State::pre || !current_) return read_pre(number, line);
    if (state_ == State::query && read_parameter_line(number, line)) return;
    // The line that ends the parameters is not used up: the state changes and the same line is
    // read as a header below.
    if (state_ == State::query) state_ = State::headers;
    if (state_ == State::headers) return read_header_line(number, line);
    if (state_ == State::blank) {
      // Blank lines between headers and body are skipped; the first line with content becomes line
      // one of the body.
      if (!is_blank(line)) start_body(number);
      return;
    }
    body_end_ = number + 1;  // State::body
  }

  // Counts the requests already stored, so a section dropped for want of a request line does not
  // use up a number.
  std::string next_number() const { return std::to_string(file_.requests.size() + 1); }

  void begin_section(std::uint32_t number, std::string_view title) {
    // Must come before `next_number`, which counts the request stored here.
    finish_request();
    HttpRequest request;
    request.key = next_number();
    std::string_view trimmed = text::trim(title);
    request.title = trimmed.empty() ? "Request " + request.key : std::string(trimmed);
    request.start = number;
    current_ = std::move(request);
    body_first_.reset();
    state_ = State::pre;
  }

  void read_pre(std::uint32_t number, std::string_view line) {
    // Variables belong to the file, not to a request, and are recognised only up to a request
    // line; later such a line is a header or body candidate.
    if (auto variable = read_variable_line(line, number)) {
      file_.variables.push_back(std::move(*variable));
      return;
    }
    if (!current_) {
      if (!read_request_line(line)) {
        if (line.starts_with('#') || line.starts_with("//")) remembered_.push_back(line);
        return;
      }
      HttpRequest request;
      request.key = next_number();
      request.title = "Request " + request.key;
      request.start = number;
      current_ = std::move(request);
      for (std::string_view comment : remembered_) apply_directive(comment);
    }
    apply_directive(line);
    if (auto request_line = read_request_line(line)) {
      current_->method = std::string(request_line->method);
      current_->line = number;
      std::string_view target = request_line->target;
      auto question = target.find('?');
      current_->url = std::string(target.substr(0, question));
      if (question != std::string_view::npos) add_inline_query(number, target.substr(question + 1));
      state_ = State::query;
    }
  }

  void apply_directive(std::string_view line) {
    auto directive = read_directive(line);
    if (!directive) return;
    if (directive->word == "name") {
      std::string_view text = directive->text;
      // Just the first word counts, so "# @name login first" gives the key "login". If it is not a
      // valid name, the number stays as the key.
      std::string_view word = text.substr(0, run_end(text, 0, [](char32_t c) { return !format::is_white_space(c); }));
      if (is_valid_request_name(word)) {
        current_->key = std::string(word);
        current_->named = true;
      }
    } else if (directive->word == "param") {
      current_->params.push_back(read_hint(directive->text));
    } else if (directive->word == "header") {
      current_->header_hints.push_back(read_hint(directive->text));
    } else {
      // `read_directive` lets four words through, so what remains here is `no-cookie-jar`.
      current_->no_jar = true;
    }
  }

  void add_inline_query(std::uint32_t number, std::string_view query) {
    std::size_t at = 0;
    while (at <= query.size()) {
      std::size_t amp = query.find('&', at);
      std::size_t end = amp == std::string_view::npos ? query.size() : amp;
      std::string_view piece = query.substr(at, end - at);
      // Skips the gaps of "a=1&&b" and of a trailing '&'. Names and values are stored as written,
      // without decoding.
      if (!piece.empty()) {
        auto equals = piece.find('=');
        HttpField field;
        field.name = std::string(piece.substr(0, equals));
        if (equals != std::string_view::npos) field.value = std::string(piece.substr(equals + 1));
        field.line = number;
        field.inline_ = true;
        current_->query.push_back(std::move(field));
      }
      at = end + 1;
    }
  }

  // Reads "?name=value" or "&name=value"; with a leading '#' the parameter is kept but switched
  // off. False leaves the request untouched and tells `read_line` that the headers begin.
  bool read_parameter_line(std::uint32_t number, std::string_view line) {
    std::string_view rest = trim_start_white(line);
    bool on = true;
    if (rest.starts_with('#')) {
      on = false;
      rest = trim_start_white(rest.substr(1));
    }
    if (rest.empty() || (rest[0] != '?' && rest[0] != '&')) return false;
    rest.remove_prefix(1);
    auto equals = rest.find('=');
    std::string_view name = equals == std::string_view::npos ? trim_end_white(rest) : rest.substr(0, equals);
    // White space in the name refuses the line, while the value is trimmed: "?page= 2" gives "2".
    if (name.empty() || format::holds_white_space(name)) return false;
    HttpField field;
    field.name = std::string(name);
    if (equals != std::string_view::npos) field.value = std::string(text::trim(rest.substr(equals + 1)));
    field.line = number;
    field.on = on;
    current_->query.push_back(std::move(field));
    return true;
  }

  void read_header_line(std::uint32_t number, std::string_view line) {
    if (is_blank(line)) {
      state_ = State::blank;
      return;
    }
    std::string_view rest = trim_start_white(line);
    bool on = true;
    // "# X-Trace: 1" is kept as a header that is switched off; a comment without a valid header
    // name and colon is skipped further down.
    bool commented = rest.starts_with('#');
    if (commented) {
      on = false;
      rest = trim_start_white(rest.substr(1));
    }
    auto colon = rest.find(':');
    if (colon != std::string_view::npos) {
      std::string_view name = trim_end_white(rest.substr(0, colon));
      bool valid = !name.empty() && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
                   run_end(name, 0, is_word_char) == name.size();
      if (valid) {
        current_->headers.push_back(
            HttpField{std::string(name), std::string(text::trim(rest.substr(colon + 1))), number, on, false});
        return;
      }
    }
    if (commented) return;
    // A line that is neither header nor comment starts the body even without a blank line before
    // it, such as one that begins with '{'.
    start_body(number);
  }

  void start_body(std::uint32_t number) {
    body_first_ = number;
    body_end_ = number + 1;
    state_ = State::body;
  }

  // Completes the current request, if there is one, and clears what belongs to it. The body loses
  // its trailing blank lines and is joined with '\n', whatever line ends the text had.
  void finish_request() {
    if (!current_) return;
    if (body_first_) {
      std::size_t end = std::min<std::size_t>(body_end_, lines_.size());
      while (end > *body_first_ && is_blank(lines_[end - 1])) --end;
      std::string body;
      for (std::size_t i = *body_first_; i < end; ++i) {
        if (i > *body_first_) body += '\n';
        body.append(lines_[i]);
      }
      if (!is_blank(body)) current_->body = std::move(body);
    }
    // A section without a request line is dropped along with its title, scripts and hints.
    if (current_->line) file_.requests.push_back(std::move(*current_));
    current_.reset();
    body_first_.reset();
  }
};

}  // namespace

// Splits at '\n' and drops one '\r' before it. The views point into `text`. A text ending in '\n'
// gives an empty last line, so the result has at least one line.
std::vector<std::string_view> request_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (true) {
    std::size_t feed = text.find('\n', at);
    std::string_view line = text.substr(at, feed == std::string_view::npos ? std::string_view::npos : feed - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    at = feed + 1;
  }
  return lines;
}

bool is_valid_request_name(std::string_view name) {
  // The run of accepted characters must reach the end, so one bad character anywhere refuses the
  // whole name.
  return !name.empty() && run_end(name, 0, is_name_char) == name.size();
}

HttpFile parse_http_file(std::string_view text) {
  if (text.empty()) return {};
  return Reader(text).read();
}

}  // namespace zenip::requests
