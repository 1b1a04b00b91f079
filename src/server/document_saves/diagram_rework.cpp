// `diagram.rework`: the human hands a diagram changed by hand back to the agent. A new
// conversation on the diagram says what to do and shows, as a line diff, what the human
// changed since the agent's last version; it resolves itself when the agent is done.
#include <fmt/format.h>

#include <mutex>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "markdown/code_fence.hpp"
#include "merge/merge.hpp"
#include "model/conversations/comment_params.hpp"
#include "server/conversations/add.hpp"
#include "server/conversations/thread_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/document_saves/saving.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::document_saves {
namespace {

constexpr std::string_view rework_request =
    "I changed this picture by hand. Work my changes into it the way you would have drawn them: line them up with "
    "their neighbours, use the picture's colours, lines and fonts, give every new part an id that says what it is, "
    "fix typos and remove leftovers. Keep what I meant, and do not undo my changes.";
constexpr std::size_t shown_diff_lines = 120;

// The text the file had before the server's first write of the current stretch of
// its writes; the current text when the server has not written it lately.
std::string agents_last_version(ServerState& state, const std::filesystem::path& key, const std::string& current) {
  std::lock_guard writing(state.features().own_writes.lock);
  const auto found = state.features().own_writes.entries.find(key);
  if (found == state.features().own_writes.entries.end() || found->second.texts.empty()) return current;
  if (own_write_is_stale(found->second, clock::steady_now())) return current;
  return found->second.texts.front();
}

std::string rework_text(const std::optional<std::string>& note, const std::filesystem::path& key,
                        std::string_view diff) {
  std::string text;
  const std::string_view trimmed = note ? text::trim(*note) : std::string_view();
  text = trimmed.empty() ? "Rework what I changed on this picture.\n\n" : fmt::format("Rework: {}\n\n", trimmed);
  text += rework_request;
  const auto lines = text::split_lines(diff, text::LineEnds::final_feed_ends);
  if (lines.empty()) {
    text += "\n\nNothing changed since your last version; look at the picture as a whole.";
    return text;
  }
  const std::string name = key.has_filename() ? key.filename().string() : key.string();
  std::string shown;
  for (std::size_t at = 0; at < lines.size() && at < shown_diff_lines; ++at) {
    if (at > 0) shown += '\n';
    shown += lines[at];
  }
  // The diff of a diagram in a page holds the page's own fence lines: its fence must
  // outrun them, or the first of them would end the diff for a reader.
  const std::string fence = markdown::code_fence_for(shown);
  text += fmt::format("\n\nChanged since your last version of `{}`:\n\n{}diff\n{}\n{}", name, fence, shown, fence);
  if (lines.size() > shown_diff_lines)
    text += fmt::format("\n\n{} more lines changed; read the file.", lines.size() - shown_diff_lines);
  return text;
}

}  // namespace

model::CommentResult handle_diagram_rework(ServerState& state, const model::DiagramReworkParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw unknown_document_error(params.document);
  const DiagramTarget target = diagram_on_page(state, *document, params.page, params.diagram);
  const std::filesystem::path key = own_file_key(target.path);
  const auto current = read_utf8_file(key);
  if (!current) throw cannot_read_error(key.string());
  const std::string last = agents_last_version(state, key, *current);
  const std::string diff = merge::render_line_diff(last, *current, 2);

  model::CommentAddParams add;
  add.document = document->id;
  add.page = target.page;
  add.diagram = target.diagram;
  add.body = rework_text(params.note, key, diff);
  // The request is the human's, in the human's words.
  add.author = model::Author::user;
  const model::CommentResult added = handle_comment_add(state, add);
  return handle_comment_auto_resolve(state, added.comment.id, true);
}

}  // namespace zenip::server::document_saves
