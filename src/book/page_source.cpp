// Titles, blocks under the title, pages from templates, empty pages and free names.
#include "book/page_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <system_error>

#include "book/book_paths.hpp"
#include "book/front_matter_edit.hpp"
#include "book/text_edit.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::book {

namespace {

// Lines are split at line feeds, so a line of a CRLF text still carries its "\r", which would
// otherwise end up in titles and section names.
std::string_view without_final_cr(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool holds_only_white(std::string_view line) { return text::trim(line).empty(); }

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return text::ascii_lower(c); };
  // The size test comes first because `std::equal` reads as many characters of `b` as `a` has.
  // Bytes outside ASCII must match exactly, so "É" and "é" differ.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The index of the first body line: after the closing line, or 0 without a block.
std::size_t body_start(const std::vector<std::string_view>& lines) {
  auto span = markdown::find_front_matter(lines);
  return span.found ? span.closing_line + 1 : 0;
}

// Byte offset of the start of line `index` (lines counted with their line feeds).
std::size_t offset_of_line(std::string_view text, const std::vector<std::string_view>& lines, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index && i < lines.size(); ++i) offset += lines[i].size() + 1;
  return std::min(offset, text.size());
}

// The second trim removes the space left before a closing run of "#": " Plan ## " gives "Plan". A
// heading of nothing but "#" gives an empty title.
std::string title_of_heading(std::string_view rest) {
  std::string_view title = text::trim(rest);
  while (title.ends_with('#')) title.remove_suffix(1);
  return std::string(text::trim(title));
}

// Line text as written into a page with line ending `ending` (joined with "\n").
std::string with_line_end(std::string_view line, std::string_view ending) {
  std::string out(line);
  // A line that already ends in "\r" gets no second one, so lines taken straight from a CRLF text
  // can be passed through.
  if (ending == "\r\n" && !out.ends_with('\r')) out += '\r';
  return out;
}

std::string trimmed_key(std::string_view key) { return std::string(text::trim(key)); }

// The first pair whose trimmed key equals `name` ignoring ASCII case.
const model::PropertyValue* pair_value(const std::vector<std::pair<std::string, model::PropertyValue>>& pairs,
                                       std::string_view name) {
  // The result points into `pairs`, so the caller must keep that vector alive and unchanged while
  // using it. With duplicate keys the first one wins.
  for (const auto& [key, value] : pairs) {
    if (same_ignoring_ascii_case(trimmed_key(key), name)) return &value;
  }
  return nullptr;
}

// The ">" lines under the old page's title, empty lines before them skipped.
std::optional<std::string> quote_under_title(std::string_view old_text) {
  // Without a title heading there is no place to look under, so a quote elsewhere in the page is
  // not found. The quote ends at the first line that does not start with ">", a blank one
  // included.
  auto heading = page_title_of_source(old_text);
  if (!heading) return std::nullopt;
  auto lines = text::split_lines(old_text);
  std::size_t i = heading->line + 1;
  while (i < lines.size() && holds_only_white(lines[i])) ++i;
  std::vector<std::string> quote;
  while (i < lines.size() && lines[i].starts_with('>')) quote.emplace_back(lines[i++]);
  if (quote.empty()) return std::nullopt;
  return join_with_line_feeds(quote);
}

std::filesystem::path candidate_name(const std::filesystem::path& folder, std::string_view stem, std::size_t number) {
  std::string name(stem);
  // The first name has no number: "plan" gives plan.md, then plan-2.md and plan-3.md. The
  // extension is appended to the text, not set on a path, so a stem such as "v1.2" keeps its ".2".
  if (number > 1) name += "-" + std::to_string(number);
  return folder / (name + ".md");
}

// Calls `visit` with each line from `first` on that stands outside a code fence (its
// index, without its final "\r") until `visit` returns false.
void for_each_unfenced_line(const std::vector<std::string_view>& lines, std::size_t first,
                            const std::function<bool(std::size_t, std::string_view)>& visit) {
  std::string_view marker;
  for (std::size_t i = first; i < lines.size(); ++i) {
    std::string_view fence = fence_marker_of(lines[i]);
    if (!marker.empty()) {
      // Only a line with the same marker closes the fence; another marker inside it is content. A
      // fence that is never closed hides the rest of the text. The fence lines themselves are not
      // visited either.
      if (fence == marker) marker = {};
      continue;
    }
    if (!fence.empty()) {
      marker = fence;
      continue;
    }
    if (!visit(i, without_final_cr(lines[i]))) return;
  }
}

}  // namespace

markdown::FrontMatterSpan find_front_matter_in_text(std::string_view text) { return markdown::find_front_matter(text::split_lines(text)); }

std::optional<PageTitle> page_title_of_source(std::string_view text) {
  auto lines = text::split_lines(text);
  auto span = markdown::find_front_matter(lines);
  std::optional<PageTitle> title;
  // The search starts after the front matter, but the index reported counts lines from the start
  // of the whole text, so callers can use it directly on their own split of the same text.
  for_each_unfenced_line(lines, span.found ? span.closing_line + 1 : 0, [&](std::size_t i, std::string_view line) {
    // The space is part of the test: "## Part" and "#tag" are no titles.
    if (!line.starts_with("# ")) return true;
    title = PageTitle{i, title_of_heading(line.substr(2))};
    return false;
  });
  return title;
}

std::string set_page_title_in_source(std::string_view text, std::string_view title) {
  std::string trimmed(text::trim(title));
  std::string_view ending = line_ending_of(text);
  auto views = text::split_lines(text);
  std::vector<std::string> lines(views.begin(), views.end());
  if (auto heading = page_title_of_source(text)) {
    // The heading keeps its own line ending.
    bool had_cr = lines[heading->line].ends_with('\r');
    lines[heading->line] = "# " + trimmed + (had_cr ? "\r" : "");
  } else {
    auto span = markdown::find_front_matter(views);
    std::size_t at = span.found ? span.closing_line + 1 : 0;
    // The new lines end like the file's other lines; at the very end of the text the
    // blank line is the last one and ends nothing.
    bool at_end = at == lines.size();
    // This happens when the front matter's closing line ends the text without a line feed. Joining
    // will put one after it, so in a CRLF text that line now needs its "\r" too.
    if (at_end) lines.back() = with_line_end(lines.back(), ending);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 {with_line_end("# " + trimmed, ending), at_end ? std::string() : with_line_end("", ending)});
  }
  std::string joined = join_with_line_feeds(lines);
  // A title property that is already there follows the heading, so that the two do not disagree; a
  // page without one is not given one.
  if (front_matter_has_title_key(joined)) return set_front_matter_property(joined, "title", model::PropertyValue(trimmed));
  return joined;
}

// Puts the block under the title heading, else under the front matter, else at the top, with a
// blank line on both sides. Block "B" turns "# T\nBody" into "# T\n\nB\n\nBody"; "# T\n\nBody"
// gives the same, since the blank line already there serves as the lower one.
std::string insert_text_after_title(std::string_view text, std::string_view block) {
  std::string_view ending = line_ending_of(text);
  auto views = text::split_lines(text);
  std::vector<std::string> lines(views.begin(), views.end());
  std::size_t at = 0;
  if (auto heading = page_title_of_source(text)) {
    at = heading->line + 1;
  } else if (auto span = markdown::find_front_matter(views); span.found) {
    at = span.closing_line + 1;
  }
  std::vector<std::string> inserted{with_line_end("", ending)};
  for (auto piece : text::split_lines(block)) inserted.push_back(with_line_end(piece, ending));
  if (at < lines.size() && !holds_only_white(lines[at])) inserted.push_back(with_line_end("", ending));
  // The title or front matter was the last line and had no line feed. It now has lines after it
  // and takes the text's line ending, while the last inserted line becomes the end of the text and
  // gives up its "\r".
  if (at == lines.size() && !lines.empty()) {
    lines.back() = with_line_end(lines.back(), ending);
    inserted.back() = std::string(without_final_cr(inserted.back()));
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
  std::string out = join_with_line_feeds(lines);
  if (text.empty()) {
    if (!out.ends_with('\n')) out += '\n';
    return out;
  }
  return keep_final_newline(text, std::move(out));
}

// Builds the page from the template's body first and adds front matter last: the old page's quote,
// then its parent and order, then the template's own properties. The template's front matter is
// cut off as a block and comes back only key by key.
std::string page_source_from_template(std::string_view old_text, std::string_view template_text,
                                      std::string_view title) {
  auto template_lines = text::split_lines(template_text);
  auto template_span = markdown::find_front_matter(template_lines);
  std::string body(template_span.found
                       ? template_text.substr(offset_of_line(template_text, template_lines, template_span.closing_line + 1))
                       : template_text);
  // The search goes on after the inserted title, so a title that itself contains "{{title}}" is
  // not expanded again, which would never end. The 9 is the length of the placeholder.
  for (std::size_t at = body.find("{{title}}"); at != std::string::npos; at = body.find("{{title}}", at + title.size())) {
    body.replace(at, 9, title);
  }
  // For a body of nothing but line breaks the search gives `npos`, and the minimum then erases all
  // of it.
  body.erase(0, std::min(body.find_first_not_of("\r\n"), body.size()));

  // A heading in the template gives way to the page's title; a body without one gets the heading
  // in front. Either way there is a title for the quote to go under.
  std::string out = page_title_of_source(body) ? set_page_title_in_source(body, title)
                                               : "# " + std::string(title) + "\n\n" + body;
  if (auto quote = quote_under_title(old_text)) out = insert_text_after_title(out, *quote);

  auto old_pairs = markdown::read_front_matter_pairs(front_matter_text(old_text));
  // Parent and order are carried over from the old page so that it keeps its place in the tree.
  if (const auto* parent = pair_value(old_pairs, "parent")) out = set_front_matter_property(out, "parent", *parent);
  if (const auto* order = pair_value(old_pairs, "order")) {
    const auto* text = std::get_if<std::string>(order);
    // An order held as text, such as "3", is written back as a number when it parses as one; any
    // other value is kept as it was.
    auto number = text ? markdown::parse_order_number(text::trim(*text)) : std::nullopt;
    out = number ? set_front_matter_order_number(out, *number) : set_front_matter_property(out, "order", *order);
  }
  for (const auto& [key, value] : markdown::read_front_matter_pairs(front_matter_text(template_text))) {
    // Reserved keys describe the template itself and are passed over, "progress" excepted.
    if (markdown::is_reserved_front_matter_key(key) && !same_ignoring_ascii_case(trimmed_key(key), "progress")) continue;
    out = set_front_matter_property(out, key, value);
  }
  if (!out.ends_with('\n')) out += '\n';
  return out;
}

// White lines and one "# " heading still count as empty: "# Plan\n\n" is empty, while "# Plan\n#
// More" is not, nor is a page whose first line is plain text. Front matter is not looked at, so a
// page with properties alone is empty too.
bool page_is_empty(std::string_view text) {
  // Read line by line only as far as the second body line that is not white: the title
  // heading is the first such line when it starts with "# " (no fence opens before it).
  std::size_t at = 0;
  if (auto place = markdown::front_matter_place(text)) at = place->body;
  bool title_seen = false;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    if (!holds_only_white(line)) {
      if (title_seen || !without_final_cr(line).starts_with("# ")) return false;
      title_seen = true;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return true;
}

// Gives the lines between the two marker lines, the last line feed included: "---\na: 1\n---" runs
// from offset 4 to 9 and gives "a: 1\n". No block and an empty block both give empty text.
std::string front_matter_text(std::string_view text) {
  auto lines = text::split_lines(text);
  auto span = markdown::find_front_matter(lines);
  if (!span.found) return {};
  std::size_t from = offset_of_line(text, lines, 1);
  std::size_t to = offset_of_line(text, lines, span.closing_line);
  return std::string(text.substr(from, to > from ? to - from : 0));
}

bool front_matter_has_title_key(std::string_view text) {
  for (const auto& [key, value] : markdown::read_front_matter_pairs(front_matter_text(text))) {
    if (same_ignoring_ascii_case(trimmed_key(key), "title")) return true;
  }
  return false;
}

std::filesystem::path free_page_file_name(const std::filesystem::path& folder, std::string_view stem,
                                          const std::optional<std::filesystem::path>& current) {
  for (std::size_t number = 1;; ++number) {
    std::filesystem::path candidate = candidate_name(folder, stem, number);
    // The page's own present name counts as free, so a page renamed to the title it has keeps its
    // file instead of moving on to "-2".
    if (current && same_path(candidate, *current)) return candidate;
    struct stat info {};
    // `lstat` does not follow links, so a link whose target is gone still takes its name.
    if (os::lstat(candidate.c_str(), &info) == 0) continue;
    if (errno == ENOENT) return candidate;
    // Any other error, such as a folder that may not be searched, would come back for every
    // number, so going on would loop without end.
    throw Error("looking at " + candidate.string(), Error::from_errno(errno));
  }
}

std::filesystem::path create_page_file(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view text) {
  for (std::size_t number = 1;; ++number) {
    std::filesystem::path candidate = candidate_name(folder, stem, number);
    // Goes by the result of the creation itself, with no separate look beforehand, and tries the
    // next number when no file was created.
    if (fs::create_new_file(candidate, text)) return candidate;
  }
}

std::vector<std::string> template_sections(std::string_view text, std::size_t first_line) {
  std::vector<std::string> sections;
  for_each_unfenced_line(text::split_lines(text), first_line, [&](std::size_t, std::string_view line) {
    // "### " does not match, as its third character is no space, so deeper headings are left out.
    if (line.starts_with("## ")) sections.emplace_back(text::trim(line.substr(3)));
    return true;
  });
  return sections;
}

BookTemplate read_book_template(const std::filesystem::path& file) {
  std::string text;
  try {
    text = fs::read_file(file);
  } catch (const Error&) {
  }
  if (!text::is_valid_utf8(text)) text.clear();
  BookTemplate result;
  std::string stem = file.stem().string();
  result.id = file.has_stem() && text::is_valid_utf8(stem) ? stem : "template";
  auto pairs = markdown::read_front_matter_pairs(front_matter_text(text));
  std::optional<std::string> title;
  for (const auto& [key, value] : pairs) {
    if (!same_ignoring_ascii_case(trimmed_key(key), "title")) continue;
    if (const auto* found = std::get_if<std::string>(&value)) title = *found;
    // The first title key decides even when its value is not text; the title then comes from the
    // file name, not from a later duplicate.
    break;
  }
  result.title = title ? *title : page_title_from_file_name(result.id);
  auto lines = text::split_lines(text);
  result.sections = template_sections(text, body_start(lines));
  for (const auto& [key, value] : pairs) {
    if (!markdown::is_reserved_front_matter_key(key)) result.properties.push_back({key, value});
  }
  return result;
}

std::vector<BookTemplate> list_book_templates(const std::filesystem::path& book_folder) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // `error` is not looked at, so a failure to list the folder is not reported to the caller.
  for (const auto& entry : fs::folder_entries(book_folder / "templates", error)) {
    const auto& path = entry.path();
    std::string name = path.filename().string();
    // The size test leaves out a file named just ".md", which has no stem to serve as an id.
    if (name.size() > 3 && name.ends_with(".md")) files.push_back(path);
  }
  // Sorting by bytes makes the result independent of the order in which the folder is read;
  // "Zoo.md" comes before "apple.md".
  std::ranges::sort(files, [](const auto& a, const auto& b) { return a.native() < b.native(); });
  std::vector<BookTemplate> templates;
  for (const auto& file : files) templates.push_back(read_book_template(file));
  return templates;
}

}  // namespace zenip::book
