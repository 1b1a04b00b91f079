/*
 * Fetches the texts of several paths at one commit and keeps the answers in step with the
 * requests. With a reading program, batch_requests writes one line per path, a single git process
 * answers them in order, and read_batch_answers walks its output by the announced sizes. Without
 * one, the built-in reader gets the same list. Position is the only link between a path and its
 * text, so an unusable answer leaves an empty entry instead of being dropped.
 */
#include "git/files_at_commit.hpp"

#include <charconv>

#include "core/text.hpp"
#include "git/arguments.hpp"
#include "git/builtin_reader.hpp"
#include "git/run.hpp"

namespace zenip::git {

namespace {

// The third word of a header line as a size; none when missing or not a number.
std::optional<std::uint64_t> announced_size(std::string_view header) {
  // A header such as "1a2b blob 12" has three words and gives 12, while "abc:a.txt missing" has
  // two and gives none.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < header.size()) {
    while (i < header.size() && std::isspace(static_cast<unsigned char>(header[i]))) ++i;
    std::size_t start = i;
    while (i < header.size() && !std::isspace(static_cast<unsigned char>(header[i]))) ++i;
    if (i > start) words.push_back(header.substr(start, i - start));
  }
  if (words.size() < 3) return std::nullopt;
  std::string_view number = words[2];
  // from_chars takes no leading plus sign, so it is removed first. The end check below then
  // refuses a number with anything after it, such as "12x".
  if (number.starts_with('+')) number.remove_prefix(1);
  std::uint64_t size = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), size);
  if (number.empty() || error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  return size;
}

}  // namespace

std::string batch_requests(std::string_view commit, const std::vector<std::string>& paths) {
  std::string input;
  for (const auto& path : paths) {
    input += commit;
    input += ':';
    input += path;
    input += '\n';
  }
  return input;
}

std::vector<std::optional<std::string>> read_batch_answers(std::string_view output, std::size_t count) {
  // The entries start as none, so leaving the loop early still returns one entry for each request.
  std::vector<std::optional<std::string>> answers(count);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto line_end = output.find('\n', at);
    if (line_end == std::string_view::npos) break;
    std::string_view header = output.substr(at, line_end - at + 1);
    if (!text::is_valid_utf8(header)) break;
    at = line_end + 1;
    auto size = announced_size(header);
    // Without a size no content follows, so the next line is already the header of the next
    // answer.
    if (!size) continue;
    // The extra byte is the newline git puts after the content. Less output than that means the
    // answer was cut off. For "id blob 3\nabc\n" the content starts at 10 and the next header at
    // 14.
    if (output.size() - at < *size + 1) break;
    std::string_view content = output.substr(at, *size);
    at += *size + 1;
    // The position has already moved past the content, so skipping a binary file does not disturb
    // the answers after it.
    if (text::is_valid_utf8(content)) answers[i] = std::string(content);
  }
  return answers;
}

std::vector<std::optional<std::string>> git_cat_file_batch(const std::filesystem::path& git,
                                                           const std::filesystem::path& folder, std::string_view commit,
                                                           const std::vector<std::string>& paths) {
  auto output = run_git_with_input(git, folder, {"cat-file", "--batch"}, batch_requests(commit, paths));
  if (!output) return std::vector<std::optional<std::string>>(paths.size());
  return read_batch_answers(*output, paths.size());
}

std::vector<std::optional<std::string>> files_at_commit(const GitChoice& choice, const std::filesystem::path& folder,
                                                        std::string_view commit,
                                                        const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  if (looks_like_option(commit)) return std::vector<std::optional<std::string>>(paths.size());
  if (choice.reads) return git_cat_file_batch(*choice.reads, folder, commit, paths);
  return builtin_files_at_commit(choice.repositories.get(), folder, commit, paths);
}

}  // namespace zenip::git
