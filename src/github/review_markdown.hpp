#pragma once
// A review message as the markdown of a GitHub review comment. Fenced code blocks are
// handled block by block: quotes of this repository's code become permalinks (GitHub
// shows them as excerpts), changes become diff blocks (or a suggestion when they sit
// at exactly the comment's lines), blocks of questions become lists, marks and notes
// on code are dropped; the prose between them goes through conversation_markdown.
// What changed on the way is listed in plain words (`notes`). Nothing here fails.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "github/markdown.hpp"

namespace zenip::github {

struct ReviewMarkdown {
  std::string markdown;
  std::vector<std::string> notes;
  bool suggestion = false;  // a change block sits at exactly the box's file and lines
};

ReviewMarkdown review_markdown(std::string_view text, const MarkdownContext& context);

struct FenceInfo {
  std::string lang;
  std::vector<std::string> words;
  std::vector<std::pair<std::string, std::string>> options;
};
FenceInfo parse_fence_info(std::string_view info);

using LineRange = std::pair<std::uint32_t, std::uint32_t>;
struct FileSource {
  std::string path;
  std::optional<LineRange> lines;
};
using CodeSource = std::variant<std::string, FileSource>;  // a URL, or a file of this repository

std::string permalink(const MarkdownContext& context, std::string_view path, const std::optional<LineRange>& lines);
std::string source_link(const MarkdownContext& context, const CodeSource& source);
std::vector<std::string> expand_diff_line(std::string_view line);
std::string strip_marked_spans(std::string_view text, std::string_view open, std::string_view close, bool keep);
std::vector<std::string> suggestion_lines(const std::vector<std::string>& lines);

}  // namespace zenip::github
