/*
 * Fills a table of three callbacks so that message code can act on a review page without including
 * the review handlers. None of the lambdas captures anything, so the state comes in with each
 * call; just the new-side commit lookup gives a result back.
 */
#include "server/review_feature/review_page_writes.hpp"

#include "server/document_saves/saving.hpp"
#include "server/review_feature/reviews.hpp"

namespace zenip::server {

ReviewPageWrites server_review_page_writes() {
  ReviewPageWrites writes;
  writes.write_property = [](ServerState& state, const model::PagePropertyParams& params) {
    document_saves::handle_page_property(state, params);
  };
  writes.read_review = [](ServerState& state, std::string_view document, std::string_view page) {
    handle_review_read(state, document, page);
  };
  writes.new_side_commit = [](ServerState& state, std::string_view document, std::string_view page,
                              const std::filesystem::path& file) {
    return review_new_side_commit(state, document, page, file);
  };
  return writes;
}

}  // namespace zenip::server
