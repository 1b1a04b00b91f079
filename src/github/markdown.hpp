#pragma once
// Conversation prose as GitHub markdown. A message of a review goes to GitHub as a
// review comment; GitHub's renderer knows nothing of the book's pages, chips,
// pictures, agents or numbered references, so one stretch of prose (outside code)
// passes through four rewrites: chips become what they read in the pages, pictures
// and links into the book become words, "@" before an agent's name is dropped, and
// "[N]" becomes the place it points at. Each kind of rewrite adds a note, once, so the
// human sees what changed on the way. Nothing here fails.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::github {

// "https://github.com/".
inline constexpr std::string_view github_web_address = "https://github.com/";

struct MarkdownContext {
  std::string repo;    // owner/name of the pull request
  std::string commit;  // what permalinks point at
  std::vector<std::string> branches;          // the reviewed branch and its base, those known
  std::vector<std::string> reference_places;  // one per reference of the message; [N] is entry N
  std::vector<std::string> agent_names;
  std::optional<std::string> box_path;  // the file of the comment's box
  std::function<bool(std::string_view path)> file_at_commit;  // may be empty
  std::function<std::optional<std::string>(std::string_view repo, std::string_view ref)> commit_of_ref;  // may be empty
  bool box_on_new_side = true;
  std::uint32_t box_start = 0;
  std::uint32_t box_end = 0;
  bool suggestions_off = false;
};

struct MarkdownWriter {
  explicit MarkdownWriter(const MarkdownContext& context) : context(context) {}
  std::string markdown;  // the lines written so far, joined by "\n"
  std::size_t line_count = 0;
  // Starts a new line (the text of the line is appended to `markdown` after it).
  void start_line() {
    if (line_count++ > 0) markdown += '\n';
  }
  void add_line(std::string_view line) {
    start_line();
    markdown += line;
  }
  std::vector<std::string> notes;
  std::vector<std::pair<std::uint32_t, std::string>> mark_places;
  const MarkdownContext& context;
  bool change_at_box = false;
};

void add_note(MarkdownWriter& writer, std::string_view note);
std::string conversation_markdown(MarkdownWriter& writer, std::string_view text);
std::optional<std::string> chip_markdown(MarkdownWriter& writer, std::string_view url);

struct InlineLink {
  std::string_view label;
  std::string_view target;
  std::size_t length = 0;  // through the closing ")"
};
// An inline link at the start of a text beginning with "[".
std::optional<InlineLink> parse_inline_link(std::string_view text);

std::optional<std::string> blob_link_chip(std::string_view name, std::string_view rest, std::string_view fragment,
                                          const MarkdownContext& context);
bool is_ticket_key(std::string_view text);
bool is_commit_hash(std::string_view text);
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_line_anchor(std::string_view text);
std::string percent_decode_text(std::string_view text);
std::vector<std::string> path_segments(std::string_view path);
std::string figma_title_of_slug(std::string_view text);

}  // namespace zenip::github
