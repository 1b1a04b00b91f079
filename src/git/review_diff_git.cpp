// The git producer of review diffs: `git diff --name-status` for the files, one
// `git diff -U3` for their patches, one `git check-attr` for generated files.
#include <charconv>

#include "core/error.hpp"
#include "core/text.hpp"
#include "git/arguments.hpp"
#include "git/review_diff.hpp"
#include "git/run.hpp"

namespace zenip::git {

namespace {

using model::DiffHunk;
using model::DiffRow;
using model::RowKind;

// Empty pieces between separators are kept, but a separator at the very end adds none: "M", NUL,
// "a", NUL gives just "M" and "a". The pieces are views into the text, which must outlive them.
std::vector<std::string_view> pieces_at(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Both diff runs get the same options, since rename detection in only one of them would make the
// file list and the patches disagree. Color codes, external diff programs and text conversion are
// switched off because they would change the lines the parser reads. The closing "--" makes git
// take what stands before it as revisions, never as paths.
std::vector<std::string> diff_arguments(std::vector<std::string> head, const std::vector<std::string>& revisions) {
  head.insert(head.end(), {"--no-color", "--no-ext-diff", "--no-textconv", "-M"});
  head.insert(head.end(), revisions.begin(), revisions.end());
  head.push_back("--");
  return head;
}

// The hunk header's parts: "@@ -a,b +c,d @@ section".
void open_hunk(std::string_view line, DiffHunk& hunk) {
  // Relies on the caller having seen "@@ " at the start of the line. "@@ -10,7 +12,8 @@ int
  // main()" gives old start 10, new start 12 and section "int main()".
  std::string_view rest = line.substr(3);
  auto space = rest.find(' ');
  if (space == std::string_view::npos) {
    hunk.old_start = parse_hunk_start(rest, '-');
    return;
  }
  hunk.old_start = parse_hunk_start(rest.substr(0, space), '-');
  rest = rest.substr(space + 1);
  auto second_space = rest.find(' ');
  hunk.new_start = parse_hunk_start(rest.substr(0, second_space), '+');
  if (second_space == std::string_view::npos) return;
  std::string_view after = rest.substr(second_space + 1);
  if (after.starts_with("@@")) hunk.section = std::string(text::trim(text::from_utf8_lossy(after.substr(2))));
}

// Runs after the last row, because the row count is known only then. The added and deleted totals
// stay as counted; only the hunks go.
void finish_file(ReviewFile& file, std::size_t rows) {
  if (file.large || rows > review_row_limit) {
    file.large = true;
    file.hunks.clear();
  }
}

void mark_generated(const std::filesystem::path& folder, const std::filesystem::path& program,
                    std::vector<ReviewFile>& files) {
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file.path);
  auto output = run_git_with_input(program, folder, {"check-attr", "-z", "--stdin", "linguist-generated"},
                                   check_attr_input(paths));
  // The generated flag is an extra: when check-attr fails, the files stay unmarked and the review
  // is still shown.
  if (!output) return;
  auto generated = read_generated_paths(*output);
  for (auto& file : files) {
    for (const auto& path : generated) file.generated = file.generated || file.path == path;
  }
}

}  // namespace

std::vector<NameStatus> parse_name_status(std::string_view output) {
  std::vector<NameStatus> entries;
  auto tokens = pieces_at(output, '\0');
  std::size_t i = 0;
  while (i < tokens.size()) {
    std::string_view status = tokens[i++];
    if (status.empty()) continue;
    NameStatus entry;
    // Git adds a similarity score to renames and copies, so only the first letter is kept: "R087",
    // "a", "b" becomes status "R", old path "a", path "b".
    entry.status = std::string(1, status.front());
    if (entry.status == "R" || entry.status == "C") {
      // A record cut off before its last path is dropped, and the entries read so far are
      // returned.
      if (i + 1 >= tokens.size()) break;
      entry.old_path = text::from_utf8_lossy(tokens[i]);
      entry.path = text::from_utf8_lossy(tokens[i + 1]);
      i += 2;
    } else {
      if (i >= tokens.size()) break;
      entry.path = text::from_utf8_lossy(tokens[i++]);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Cuts the patch at each file header and returns views into it, so the patch must outlive them.
// File content can't be mistaken for a header, because lines inside a hunk start with a space,
// "+", "-" or a backslash. Text before the first header belongs to no section.
std::vector<std::string_view> split_patch_sections(std::string_view patch) {
  std::vector<std::string_view> sections;
  std::optional<std::size_t> open;
  std::size_t at = 0;
  while (at < patch.size()) {
    auto end = patch.find('\n', at);
    std::string_view line = patch.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (line.starts_with("diff --git ") || line.starts_with("diff --cc ")) {
      if (open) sections.push_back(patch.substr(*open, at - *open));
      open = at;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (open) sections.push_back(patch.substr(*open));
  return sections;
}

// Reads the line number and ignores the count: "-10,7" with sign '-' gives 10, "+12" with '+'
// gives 12. A wrong sign, stray characters or a number too large for 32 bits give 0, which is also
// the valid start of an empty side, as in "-0,0".
std::uint32_t parse_hunk_start(std::string_view token, char sign) {
  if (!token.starts_with(sign)) return 0;
  token.remove_prefix(1);
  token = token.substr(0, token.find(','));
  if (token.starts_with('+')) token.remove_prefix(1);
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (token.empty() || error != std::errc{} || end != token.data() + token.size()) return 0;
  return value;
}

ReviewFile parse_patch_section(const NameStatus& entry, std::string_view section) {
  ReviewFile file;
  file.path = entry.path;
  file.old_path = entry.old_path;
  file.status = entry.status;
  // Decided before parsing, so an oversized section never has its rows stored. It is still walked
  // to the end, as the counts are wanted.
  file.large = section.size() > review_size_limit;
  std::optional<DiffHunk> hunk;
  std::uint32_t old_line = 0;
  std::uint32_t new_line = 0;
  std::size_t rows = 0;
  auto add_row = [&](RowKind kind, std::optional<std::uint32_t> old, std::optional<std::uint32_t> new_,
                     std::string_view text) {
    ++rows;
    if (!file.large) hunk->rows.push_back(DiffRow{kind, old, new_, text::from_utf8_lossy(text)});
  };
  std::size_t at = 0;
  while (at < section.size()) {
    auto end = section.find('\n', at);
    std::string_view line = section.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? section.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("@@ ")) {
      // A hunk is stored only when the next one begins or the section ends, so the last one needs
      // the same step after the loop.
      if (hunk && !file.large) file.hunks.push_back(std::move(*hunk));
      hunk.emplace();
      open_hunk(line, *hunk);
      old_line = hunk->old_start;
      new_line = hunk->new_start;
      continue;
    }
    // Before the first hunk come only header lines. Skipping them here keeps "--- a/x" and "+++
    // b/x" from being counted as a deleted and an added line.
    if (!hunk) {
      if ((line.size() > 12 && line.starts_with("Binary files ")) || line == "GIT binary patch") {
        file.binary = true;
        return file;
      }
      continue;
    }
    if (line.empty() || line.front() == ' ') {
      add_row(RowKind::same, old_line++, new_line++, line.empty() ? line : line.substr(1));
    } else if (line.front() == '-') {
      add_row(RowKind::del, old_line++, std::nullopt, line.substr(1));
      ++file.del;
    } else if (line.front() == '+') {
      add_row(RowKind::add, std::nullopt, new_line++, line.substr(1));
      ++file.add;
    }
  }
  if (hunk && !file.large) file.hunks.push_back(std::move(*hunk));
  finish_file(file, rows);
  return file;
}

// Turns the two halves of a type change into one hunk. A side's start becomes 1 only if it has
// rows of its own kind; the rows keep their line numbers, and section texts are dropped. A single
// hunk is left as it is.
void join_hunks(ReviewFile& file) {
  if (file.hunks.size() <= 1) return;
  DiffHunk joined;
  for (auto& hunk : file.hunks) {
    for (auto& row : hunk.rows) {
      if (row.kind == RowKind::del) joined.old_start = 1;
      if (row.kind == RowKind::add) joined.new_start = 1;
      joined.rows.push_back(std::move(row));
    }
  }
  file.hunks.clear();
  file.hunks.push_back(std::move(joined));
}

// Ends each path with NUL, as `-z --stdin` expects, so spaces and line breaks in a path need no
// quoting.
std::string check_attr_input(const std::vector<std::string>& paths) {
  std::string input;
  for (const auto& path : paths) {
    input += path;
    input += '\0';
  }
  return input;
}

std::vector<std::string> read_generated_paths(std::string_view output) {
  std::vector<std::string> paths;
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    auto end = output.find('\0', start);
    if (end == std::string_view::npos) break;
    fields.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  // The fields come in threes: path, attribute, value. A bare attribute reports "set" and an
  // explicit `=true` reports "true"; "unset", "unspecified" and "false" don't count. An incomplete
  // last group is ignored.
  for (std::size_t i = 0; i + 2 < fields.size(); i += 3) {
    if (fields[i + 2] == "true" || fields[i + 2] == "set") paths.emplace_back(fields[i]);
  }
  return paths;
}

std::vector<ReviewFile> git_review_diff(const std::filesystem::path& folder, const std::filesystem::path& program,
                                        const std::vector<std::string>& revisions) {
  // Checked here as well as in review_diff, since this function can be called directly.
  for (const auto& revision : revisions) check_commit(revision);
  auto entries = parse_name_status(run_git(program, folder, diff_arguments({"diff", "--name-status", "-z"}, revisions)));
  if (entries.empty()) return {};
  std::string patch = run_git(program, folder, diff_arguments({"diff", "-U3"}, revisions));
  // The sections point into `patch`, which therefore has to stay a named variable until the loop
  // below is done.
  auto sections = split_patch_sections(patch);
  std::size_t next = 0;
  // Entries and sections are matched by position alone, so each entry must take exactly its own
  // share. With statuses M, T, M the first takes section 0, the second 1 and 2, the third 3.
  auto take_section = [&]() -> std::string_view { return next < sections.size() ? sections[next++] : ""; };
  std::vector<ReviewFile> files;
  for (const auto& entry : entries) {
    ReviewFile file = parse_patch_section(entry, take_section());
    // Git writes a type change, such as a file that became a symlink, as a deletion followed by a
    // creation, so this one entry has two sections to merge.
    if (entry.status == "T") {
      ReviewFile second = parse_patch_section(entry, take_section());
      file.add += second.add;
      file.del += second.del;
      file.binary = file.binary || second.binary;
      file.large = file.large || second.large;
      for (auto& hunk : second.hunks) file.hunks.push_back(std::move(hunk));
      if (file.large) file.hunks.clear();
      join_hunks(file);
    }
    files.push_back(std::move(file));
  }
  mark_generated(folder, program, files);
  return files;
}

ReviewFile new_file_review(std::string_view path, const std::optional<std::string>& text, std::size_t byte_length) {
  ReviewFile file;
  file.path = std::string(path);
  file.status = "A";
  if (!text) {
    file.binary = true;
    return file;
  }
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text->size()) {
    auto end = text->find('\n', at);
    std::string_view line(text->data() + at, (end == std::string::npos ? text->size() : end) - at);
    // The carriage return goes only when it is part of a CRLF line end; one that closes the text
    // without a line feed is content and stays.
    if (end != std::string::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end == std::string::npos ? text->size() : end + 1;
  }
  file.add = static_cast<std::uint32_t>(lines.size());
  // An empty file is still listed as added, with no hunk and a count of 0.
  if (lines.empty()) return file;
  // The count is already set above, so a large file still shows how many lines it adds.
  if (lines.size() > review_row_limit || byte_length > review_size_limit) {
    file.large = true;
    return file;
  }
  DiffHunk hunk;
  hunk.old_start = 0;
  hunk.new_start = 1;
  std::uint32_t number = 1;
  for (auto line : lines) hunk.rows.push_back(DiffRow{RowKind::add, std::nullopt, number++, text::from_utf8_lossy(line)});
  file.hunks.push_back(std::move(hunk));
  return file;
}

std::vector<ReviewFile> review_diff(const GitChoice& choice, const std::filesystem::path& folder,
                                    const std::vector<std::string>& revisions) {
  // Checking before the choice makes both producers refuse the same revisions.
  for (const auto& revision : revisions) check_commit(revision);
  if (choice.diffs) return git_review_diff(folder, *choice.diffs, revisions);
  return builtin_review_diff(choice.repositories.get(), folder, revisions);
}

}  // namespace zenip::git
