/*
 * Turns a submitted branch review event into the text an agent receives. The event carries mostly
 * ids, so the conversation, its replies and the separate comment threads are looked up in the
 * state when the text is made. Two opening lines give the outcome and the way to answer; after
 * them come the messages with their places and a short source excerpt. A conversation or summary
 * message that cannot be found yields no text at all, while a separate comment that cannot be
 * found is just left out.
 */
#include "server/review_feature/review_push_lines.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "core/text.hpp"
#include "model/shared/describe.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server {
namespace {

constexpr std::size_t excerpt_lines_shown = 6;

std::string_view verdict_display_name(model::Verdict verdict) {
  switch (verdict) {
    case model::Verdict::approve: return "Approve";
    case model::Verdict::request_changes: return "Request changes";
    case model::Verdict::comment: break;
  }
  return "Comment";
}

// At most seven characters; a shorter commit comes back whole, and an empty one stays empty,
// because substr stops at the end of the text.
std::string short_commit(std::string_view commit) { return std::string(commit.substr(0, 7)); }

// "  - <id> <place>: <body>", then up to six lines of a source excerpt.
void review_message_line(std::vector<std::string>& lines, const std::string& id, const std::string& body,
                         const model::Reference* first) {
  // A null `first` means the message has no reference: it is placed at "the page" and gets no
  // excerpt.
  const std::string place = first ? review_reference_place(*first) : "the page";
  lines.push_back(fmt::format("  - {} {}: {}", id, place, shorten_with_ellipsis(body)));
  if (!first) return;
  const auto* source = std::get_if<model::AnchorSource>(&first->anchor);
  if (!source || !source->excerpt) return;
  const auto excerpt = text::split_lines(*source->excerpt, text::LineEnds::final_feed_ends);
  for (std::size_t i = 0; i < excerpt.size() && i < excerpt_lines_shown; ++i) {
    std::string_view line = excerpt[i];
    // An excerpt with CRLF line ends would otherwise carry a carriage return into the agent's
    // text.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(fmt::format("      | {}", line));
  }
  if (excerpt.size() > excerpt_lines_shown) {
    lines.push_back(fmt::format("      | … {} more lines", excerpt.size() - excerpt_lines_shown));
  }
}

const model::Reference* first_reference(const std::vector<model::Reference>& refs) {
  return refs.empty() ? nullptr : &refs.front();
}

// Without a verdict the line ends in the shortened summary, or in a bare colon when the event
// names no summary message. With a verdict there is always a summary text, since an empty one is
// replaced by the verdict's name.
std::string first_line(const model::BranchReviewSubmitted& review, const model::Comment& thread,
                       const std::string& summary_body, const std::string& at) {
  if (!review.verdict) {
    if (!review.summary_message) return fmt::format("- {} review of page {}{}:", thread.id, review.page, at);
    return fmt::format("- {} review of page {}{}: {}", thread.id, review.page, at, shorten_with_ellipsis(summary_body));
  }
  const std::string_view name = verdict_display_name(*review.verdict);
  std::string_view said = summary_body;
  // A submission writes the verdict into the message body as bold text, so it is cut off here to
  // avoid saying it twice. "**Approve.** Nice work" leaves "Nice work"; "**Approve.**" alone
  // leaves nothing and becomes "Approve.". The heading has to match the one made on submission
  // character for character.
  const std::string heading = fmt::format("**{}.**", name);
  if (said.starts_with(heading)) said.remove_prefix(heading.size());
  std::string summary(text::trim(said));
  if (summary.empty()) summary = fmt::format("{}.", name);
  return fmt::format("- {} review of page {}{} submitted: {}. Summary: {}", thread.id, review.page, at, name,
                     shorten_with_ellipsis(summary));
}

// The way to answer depends on where the comments live: in threads of their own, or as messages
// inside the review's conversation. In the second case an answer points at file and lines when
// there is a verdict, and at the message id when there is none.
std::string second_line(const model::BranchReviewSubmitted& review, const std::string& thread) {
  const std::size_t count = review.comments.size() + review.messages.size();
  if (count == 0) return "  No comments on lines.";
  const std::string counted = count == 1 ? "1 comment" : fmt::format("{} comments", count);
  if (!review.comments.empty()) return fmt::format("  {} on lines, answer each in its own thread:", counted);
  if (review.verdict) {
    return fmt::format(
        "  {0} on lines, all in {1}. Answer there, each with a reference to its lines: `zenip comment reply {1} "
        "<answer> --file <file> --lines <lines> --side new|old --commit <sha>`:",
        counted, thread);
  }
  return fmt::format("  {0} on lines, all in {1}. Answer each at its place: `zenip comment reply {1} <answer> --at "
                     "<message>`:",
                     counted, thread);
}

}  // namespace

std::string review_reference_place(const model::Reference& reference) {
  if (!reference.file) return model::describe_reference(reference);
  std::string place = fmt::format("file {}", reference.file->path.string());
  if (const auto* source = std::get_if<model::AnchorSource>(&reference.anchor)) {
    if (source->start_line == source->end_line) place += fmt::format(", line {}", source->start_line);
    else place += fmt::format(", lines {}-{}", source->start_line, source->end_line);
    if (source->side == model::Side::old_side) place += " before the change";
    if (source->commit) place += " at " + short_commit(*source->commit);
  } else if (const auto* document = std::get_if<model::AnchorDocument>(&reference.anchor)) {
    if (!document->part) place += ", whole file";
  }
  return place;
}

std::optional<std::string> review_push_lines(ServerState& state, const model::EventPayload& payload) {
  const auto* review = std::get_if<model::BranchReviewSubmitted>(&payload);
  if (!review) return std::nullopt;
  auto thread = comment_by_id(state, review->summary);
  if (!thread) return std::nullopt;
  std::string summary_body = thread->body;
  // Without a summary message the conversation's own body serves as the summary, as in a
  // conversation newly made by the submission.
  if (review->summary_message) {
    const auto reply = std::find_if(thread->replies.begin(), thread->replies.end(),
                                    [&](const model::Reply& r) { return r.id == *review->summary_message; });
    if (reply == thread->replies.end()) return std::nullopt;
    summary_body = reply->body;
  }
  const std::string at = review->head ? " at " + short_commit(*review->head) : "";
  std::vector<std::string> lines{first_line(*review, *thread, summary_body, at), second_line(*review, thread->id)};
  for (const auto& id : review->comments) {
    if (auto other = comment_by_id(state, id)) review_message_line(lines, other->id, other->body, first_reference(other->refs));
  }
  for (const auto& id : review->messages) {
    // The conversation's id can itself stand among the messages: when a review has no verdict or
    // summary, its first pending comment becomes the conversation's body.
    if (id == thread->id) {
      review_message_line(lines, thread->id, thread->body, first_reference(thread->refs));
      continue;
    }
    for (const auto& reply : thread->replies) {
      if (reply.id == id) review_message_line(lines, reply.id, reply.body, first_reference(reply.refs));
    }
  }
  return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace zenip::server
