/*
 * Rewrites a review text, with its own kinds of fenced block, as markdown that GitHub can show.
 * The text is split into lines; a fence gathers its body and goes to write_block, and other lines
 * are prose whose code spans stay untouched. Depending on the info string, a block becomes a list,
 * a suggestion, a diff, a permalink or plain code. Output, notes and flags collect in one
 * MarkdownWriter, which the writing functions share. The notes tell the reader what was changed on
 * the way.
 */
#include "github/review_markdown.hpp"

#include <charconv>

#include "render/code_marks.hpp"
#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::github {
namespace {

constexpr std::string_view marks_note =
    "Marks and notes on code have no place on GitHub; the text names the line they point at.";
constexpr std::string_view quote_note =
    "Quoted code from this repository becomes a permalink to the commit, which GitHub shows as an excerpt.";
constexpr std::string_view suggestion_note =
    "The change at the box's lines becomes a suggestion the author applies with one click.";
constexpr std::string_view change_note = "A change becomes a diff block, its changes inside lines as whole lines.";
constexpr std::string_view questions_note = "A block of questions becomes a list of its questions.";

// The digit test refuses signs and spaces, and from_chars then refuses what does not fit:
// "4294967296" is one too large and gives none.
std::optional<std::uint32_t> u32_text(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string fence_line(std::string_view word) { return "```" + std::string(word); }

std::size_t run_of(std::string_view text, char c) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == c) ++n;
  return n;
}

// Where `run` backticks in a row next stand in `line`, looking from `run` on.
std::size_t find_tick_run(std::string_view line, std::size_t run) {
  // The search starts behind the opening run, so that run cannot match itself. A shorter run is
  // passed over: after two backticks, a single one inside the span does not end it.
  for (std::size_t at = line.find('`', run); at != std::string_view::npos; at = line.find('`', at + 1)) {
    if (run_of(line.substr(at), '`') >= run) return at;
  }
  return std::string_view::npos;
}

// The source option of a block, read as a permalink of this repository, a URL or a
// path with lines.
std::optional<CodeSource> read_source(const std::string& value, const MarkdownContext& context) {
  const std::string own = std::string(github_web_address) + context.repo + "/blob/";
  if (value.starts_with(own)) {
    const std::string_view rest = std::string_view(value).substr(own.size());
    // A link without a fragment gives npos here, and substr then takes the whole rest as ref and
    // path.
    const auto hash = rest.find('#');
    const std::string_view ref_path = rest.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : rest.substr(hash + 1);
    std::optional<std::string> path;
    std::vector<std::string_view> parts;
    for (std::string_view left = ref_path;;) {
      const auto slash = left.find('/');
      parts.push_back(left.substr(0, slash));
      if (slash == std::string_view::npos) break;
      left.remove_prefix(slash + 1);
    }
    if (context.file_at_commit && parts.size() >= 2) {
      // A branch name may contain slashes, so the link alone does not tell where the path begins.
      // For "feature/x/src/a.cpp" the candidates are "x/src/a.cpp", then "src/a.cpp", then
      // "a.cpp", and the first that exists at the commit wins. At least one segment is left for
      // the ref.
      for (std::size_t k = 1; k < parts.size() && !path; ++k) {
        std::string candidate;
        for (std::size_t i = k; i < parts.size(); ++i) candidate += (i > k ? "/" : "") + std::string(parts[i]);
        if (context.file_at_commit(candidate)) path = candidate;
      }
    }
    if (!path) {
      for (const auto& branch : context.branches) {
        // When no file was found, a known branch name may show the split. The slash behind it is
        // required, so that "main" does not match "main2/a.cpp".
        if (ref_path.size() > branch.size() && ref_path.starts_with(branch) && ref_path[branch.size()] == '/') {
          path = std::string(ref_path.substr(branch.size() + 1));
          break;
        }
      }
    }
    if (!path) {
      // Last resort: the ref is taken as one segment, which fits a commit hash. With no slash
      // there is no path, and the link is kept as a plain URL.
      const auto slash = ref_path.find('/');
      if (slash == std::string_view::npos) return CodeSource{value};
      path = std::string(ref_path.substr(slash + 1));
    }
    // The ref from the link is dropped here; permalink later puts in the context's commit.
    return CodeSource{FileSource{*path, parse_line_anchor(fragment)}};
  }
  if (value.find("://") != std::string::npos) return CodeSource{value};
  std::string_view path = value;
  std::optional<LineRange> lines;
  if (const auto colon = path.rfind(':'); colon != std::string_view::npos) {
    const std::string_view after = path.substr(colon + 1);
    const auto dash = after.find('-');
    auto a = u32_text(after.substr(0, dash));
    auto b = dash == std::string_view::npos ? a : u32_text(after.substr(dash + 1));
    if (a && b) {
      lines = LineRange{*a, *b};
      path = path.substr(0, colon);
    }
  }
  while (path.starts_with("./")) path.remove_prefix(2);
  // Without its leading "./" the path can equal box_path in write_change.
  return CodeSource{FileSource{std::string(path), lines}};
}

// The first option of that name counts. The pointer leads into `info` and holds as long as that
// does.
const std::string* option_value(const FenceInfo& info, std::string_view key) {
  for (const auto& [name, value] : info.options) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool has_word(const FenceInfo& info, std::string_view word) {
  return std::find(info.words.begin(), info.words.end(), word) != info.words.end();
}

void write_questions(MarkdownWriter& writer, const std::vector<std::string_view>& body) {
  add_note(writer, questions_note);
  for (auto line : body) {
    const auto trimmed = text::trim(line);
    // 9 is the length of "question:". Lines of the body that do not start with it are left out.
    if (trimmed.starts_with("question:")) writer.add_line("- " + std::string(text::trim(trimmed.substr(9))));
  }
}

// The body is first expanded to whole diff lines, as both outcomes need them. The change becomes a
// suggestion when it covers exactly the lines of the comment box, and a diff block otherwise.
void write_change(MarkdownWriter& writer, const FenceInfo& info, const std::optional<CodeSource>& source,
                  const std::vector<std::string_view>& body) {
  std::vector<std::string> expanded;
  for (auto line : body) {
    for (auto& part : expand_diff_line(line)) expanded.push_back(std::move(part));
  }
  const auto& context = writer.context;
  const auto* file = source ? std::get_if<FileSource>(&*source) : nullptr;
  // GitHub applies a suggestion to the lines the comment stands on, on the new side. A change to
  // another path or range would overwrite the wrong lines, so path, side and both ends have to
  // match.
  if (file && file->lines && context.box_path && context.box_on_new_side && file->path == *context.box_path &&
      *file->lines == LineRange{context.box_start, context.box_end}) {
    // Set before the test for suggestions_off, so the result reports a change at the box even when
    // it is written as a diff.
    writer.change_at_box = true;
    if (!context.suggestions_off) {
      add_note(writer, suggestion_note);
      writer.add_line(fence_line("suggestion"));
      for (const auto& line : suggestion_lines(expanded)) writer.add_line(line);
      writer.add_line(fence_line(""));
      return;
    }
  }
  add_note(writer, change_note);
  if (source) writer.add_line(source_link(context, *source));
  writer.add_line(fence_line("diff"));
  for (const auto& line : expanded) writer.add_line(line);
  writer.add_line(fence_line(""));
  (void)info;
}

// The order of the cases matters: questions need no source, and a diff comes before the quote
// because its body holds the change, which a permalink would lose.
void write_block(MarkdownWriter& writer, const FenceInfo& info, const std::vector<std::string_view>& body) {
  if (option_value(info, "marks") || option_value(info, "note")) add_note(writer, marks_note);
  if (info.lang == "questions") {
    write_questions(writer, body);
    return;
  }
  std::optional<CodeSource> source;
  if (const auto* value = option_value(info, "source")) source = read_source(*value, writer.context);
  if (has_word(info, "diff")) {
    write_change(writer, info, source, body);
    return;
  }
  const auto* file = source ? std::get_if<FileSource>(&*source) : nullptr;
  // With a path and lines the body is dropped, since GitHub shows the code behind the permalink
  // itself. A source without lines keeps its code and gets a link above it.
  if (file && file->lines) {
    add_note(writer, quote_note);
    writer.add_line(permalink(writer.context, file->path, file->lines));
    return;
  }
  if (source) writer.add_line(source_link(writer.context, *source));
  writer.add_line(fence_line(info.lang));
  for (auto line : body) writer.add_line(line);
  writer.add_line(fence_line(""));
}

// A line of prose: its code spans stay as they are, the text around them goes through
// conversation_markdown.
void write_prose_line(MarkdownWriter& writer, std::string_view line) {
  writer.start_line();
  while (true) {
    const auto tick = line.find('`');
    if (tick == std::string_view::npos) {
      writer.markdown += conversation_markdown(writer, line);
      return;
    }
    writer.markdown += conversation_markdown(writer, line.substr(0, tick));
    line.remove_prefix(tick);
    const auto run = run_of(line, '`');
    const auto match = find_tick_run(line, run);
    // An opening run without a partner makes no span; the rest of the line is copied as it stands.
    if (match == std::string_view::npos) {
      writer.markdown += line;
      return;
    }
    // Copies the span with both runs of backticks; the loop then goes on with the text behind it.
    writer.markdown += line.substr(0, match + run);
    line.remove_prefix(match + run);
  }
}

// Where a fence opens on the line: its character and length, and the info string.
struct Fence {
  char c = '`';
  std::size_t length = 0;
  std::string info;
};
std::optional<Fence> opening_fence(std::string_view line) {
  const auto stripped = format::trim_start(line);
  const auto ticks = run_of(stripped, '`');
  const auto tildes = run_of(stripped, '~');
  // What follows the run is the info string, so "```cpp" gives length 3 and "cpp". The length is
  // kept because the closing line must match it.
  if (ticks >= 3) return Fence{'`', ticks, std::string(text::trim(stripped.substr(ticks)))};
  if (tildes >= 3) return Fence{'~', tildes, std::string(text::trim(stripped.substr(tildes)))};
  return std::nullopt;
}

// The closing run needs the same character, at least the opening length and nothing but white
// space behind it. A block opened with four backticks can therefore hold lines of three.
bool closes(std::string_view line, const Fence& fence) {
  const auto stripped = format::trim_start(line);
  const auto run = run_of(stripped, fence.c);
  return run >= fence.length && text::trim(stripped.substr(run)).empty();
}

// Every run of three or more line feeds becomes two (one blank line); then the ends
// are trimmed. Done in place: the text is written over itself, never longer.
std::string collapse_blank_runs(std::string text) {
  std::size_t kept = 0;
  std::size_t feeds = 0;  // line feeds in a row just read
  for (char c : text) {
    // Two line feeds pass and further ones are skipped: "a\n\n\n\nb" becomes "a\n\nb". The write
    // position never overtakes the read position.
    feeds = c == '\n' ? feeds + 1 : 0;
    if (feeds <= 2) text[kept++] = c;
  }
  text.resize(kept);
  const auto trimmed = text::trim(text);
  if (trimmed.size() == text.size()) return text;
  // The trimmed view points into `text`, so it has to be copied before that string goes away.
  return std::string(trimmed);
}

}  // namespace

// The first word is the language and the rest goes to the option parser. In "cpp source=a.cpp:3"
// the language is "cpp"; an empty info string gives an empty one.
FenceInfo parse_fence_info(std::string_view info) {
  FenceInfo parsed;
  std::size_t end = 0;
  while (end < info.size() && !format::is_white_space(format::first_char(info.substr(end)))) ++end;
  parsed.lang = std::string(info.substr(0, end));
  auto options = render::parse_fence_options(info.substr(end));
  parsed.words = std::move(options.words);
  parsed.options = std::move(options.options);
  return parsed;
}

std::string permalink(const MarkdownContext& context, std::string_view path, const std::optional<LineRange>& lines) {
  std::string url = std::string(github_web_address) + context.repo + "/blob/" + context.commit + "/" + std::string(path);
  if (lines) {
    url += "#L" + std::to_string(lines->first);
    // Equal ends give the short form: 12 to 15 is "#L12-L15", 12 to 12 is "#L12".
    if (lines->first < lines->second) url += "-L" + std::to_string(lines->second);
  }
  return url;
}

// A plain URL goes in angle brackets. A file gets a link whose text is path and lines, as in
// "a.cpp:12-15", and whose target is its permalink.
std::string source_link(const MarkdownContext& context, const CodeSource& source) {
  if (const auto* url = std::get_if<std::string>(&source)) return "<" + *url + ">";
  const auto& file = std::get<FileSource>(source);
  std::string text = file.path;
  if (file.lines) {
    text += ":" + std::to_string(file.lines->first);
    if (file.lines->first != file.lines->second) text += "-" + std::to_string(file.lines->second);
  }
  return "[" + text + "](" + permalink(context, file.path, file.lines) + ")";
}

// Removes the marks and either keeps or drops the text between them: with "{+" and "+}", "a{+b+}c"
// becomes "abc" when `keep` is set and "ac" when not. An opening mark without a closing one stays
// in the text as written. Spans do not nest; the first closing mark ends one.
std::string strip_marked_spans(std::string_view text, std::string_view open, std::string_view close, bool keep) {
  std::string out;
  while (true) {
    const auto start = text.find(open);
    const auto end = start == std::string_view::npos ? std::string_view::npos : text.find(close, start + open.size());
    if (end == std::string_view::npos) {
      out += text;
      return out;
    }
    out += text.substr(0, start);
    if (keep) out += text.substr(start + open.size(), end - start - open.size());
    text.remove_prefix(end + close.size());
  }
}

// Splits a line with inline changes into its old and new form. "int [-a-]{+b+};" becomes "-int a;"
// and "+int b;": the old line drops the insertions and keeps the deletions, and the new line does
// the reverse. A line that already starts with a sign passes unchanged.
std::vector<std::string> expand_diff_line(std::string_view line) {
  if (line.starts_with('-') || line.starts_with('+')) return {std::string(line)};
  // A context line may come with or without its leading space. It is taken off here and put back
  // at the end, so both give the same result.
  if (line.starts_with(' ')) line.remove_prefix(1);
  if (line.find("{+") != std::string_view::npos || line.find("[-") != std::string_view::npos) {
    const auto old_line = strip_marked_spans(strip_marked_spans(line, "{+", "+}", false), "[-", "-]", true);
    const auto new_line = strip_marked_spans(strip_marked_spans(line, "[-", "-]", false), "{+", "+}", true);
    return {"-" + old_line, "+" + new_line};
  }
  return {" " + std::string(line)};
}

std::vector<std::string> suggestion_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    // Leaves the new text alone: removed lines go, and the sign or space in front of the others is
    // cut. An empty line has no first character to cut, and substr(1) on it would throw.
    if (!line.starts_with('-')) out.push_back(line.empty() ? line : line.substr(1));
  }
  return out;
}

ReviewMarkdown review_markdown(std::string_view text, const MarkdownContext& context) {
  MarkdownWriter writer(context);
  writer.markdown.reserve(text.size() + text.size() / 4);
  // Marks are numbered on from the reference places: with two of those, the first mark is 3. The
  // list is complete before the first line is written.
  auto number = static_cast<std::uint32_t>(context.reference_places.size());
  for (const auto& block : render::read_code_marks(text)) {
    for (auto mark : block.marks) writer.mark_places.emplace_back(++number, "line " + std::to_string(mark));
  }
  std::vector<std::string_view> lines;
  // The last piece is kept even when empty, so a closing line feed survives as an empty line. The
  // views point into `text`, which outlives them.
  for (std::string_view rest = text;;) {
    const auto feed = rest.find('\n');
    lines.push_back(rest.substr(0, feed));
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  for (std::size_t index = 0; index < lines.size(); ++index) {
    auto fence = opening_fence(lines[index]);
    if (!fence) {
      write_prose_line(writer, lines[index]);
      continue;
    }
    std::vector<std::string_view> body;
    // A fence that is never closed takes all remaining lines as its body; `next` then stands past
    // the end, and the outer loop stops.
    std::size_t next = index + 1;
    while (next < lines.size() && !closes(lines[next], *fence)) body.push_back(lines[next++]);
    write_block(writer, parse_fence_info(fence->info), body);
    index = next;  // the closing line, or past the end
  }
  return {collapse_blank_runs(std::move(writer.markdown)), std::move(writer.notes), writer.change_at_box};
}

}  // namespace zenip::github
