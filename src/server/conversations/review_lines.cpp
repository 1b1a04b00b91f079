/*
 * Ties messages on lines of a review to the review's page. Some functions decide whether a
 * message's references touch lines and what the conversation's title is; the others write back to
 * the page, through the operations held in the server's `review_page_writes`. After a human's
 * message, the thread's context pages are walked and each matching branch review is marked as
 * read.
 */
#include "server/conversations/review_lines.hpp"

#include <fmt/format.h>

#include <exception>
#include <variant>

#include "core/error.hpp"
#include "core/log.hpp"
#include "server/conversations/message_references.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

constexpr std::string_view review_lines_target = "zenip::review_lines";

}  // namespace

std::optional<ReviewPage> review_for_line_references(std::optional<ReviewPage> review,
                                                     const std::vector<model::Reference>& references) {
  for (const auto& reference : references) {
    if (is_line_reference(reference)) return review;
  }
  return std::nullopt;
}

std::string review_thread_title(const ReviewPage& review) {
  // A pull number of 0 counts as no number, so such a page is titled after its branch, or "HEAD".
  if (review.kind == ReviewKind::pull && review.pull && review.pull->number != 0) {
    return fmt::format("Review #{}", review.pull->number);
  }
  return fmt::format("Review {}", review.branch.value_or("HEAD"));
}

void set_conversation_property(ServerState& state, std::string_view document_id, std::string_view page,
                               std::string_view thread_id, model::Author author) {
  model::PagePropertyParams params;
  params.document = std::string(document_id);
  params.page = std::string(page);
  params.name = "Conversation";
  params.value = model::PropertyValue(std::string(thread_id));
  params.author = author;
  state.features().review_page_writes.write_property(state, params);
}

void mark_review_lines_read(ServerState& state, const model::Comment& thread,
                            const std::vector<model::Reference>& references) {
  bool on_lines = false;
  for (const auto& reference : references) on_lines = on_lines || is_line_reference(reference);
  if (!on_lines) return;
  for (const auto& entry : thread.context) {
    const auto* page = std::get_if<model::ContextPage>(&entry);
    if (page == nullptr) continue;
    std::optional<ReviewPage> review;
    try {
      // Caught page by page: a page that cannot be read is skipped without a log line, and the
      // remaining pages still get their turn.
      review = review_page_properties(get_book_page(state, thread.document_id, page->page).entry);
    } catch (const std::exception&) {
      continue;
    }
    // A page can stand in the context of several threads; only the thread its `conversation` names
    // may move what was read.
    if (!review || review->kind != ReviewKind::branch || review->conversation != thread.id) continue;
    try {
      state.features().review_page_writes.read_review(state, thread.document_id, page->page);
    } catch (const std::exception& error) {
      log::warn(review_lines_target, "{} notes no commit reviewed: {}", page->page, error.what());
    }
  }
}

}  // namespace zenip::server
