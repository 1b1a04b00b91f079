/*
 * Hands the write to document_saves::rewrite_page_block, with `false` and `nullptr` as its last
 * two arguments, and moves the resulting text, conflicts and file path into a WrittenBlock.
 */
#include "server/questions_feature/page_blocks.hpp"

#include <utility>

#include "server/document_saves/saving.hpp"

namespace zenip::server {

WrittenBlock write_block_into_page(ServerState& state, const model::Document& document, std::string_view page,
                                   std::string_view block_key, std::string_view base, std::string_view text) {
  auto written = document_saves::rewrite_page_block(state, document, page, block_key, base, text, false, nullptr);
  return {std::move(written.text), std::move(written.conflicts), std::move(written.file)};
}

}  // namespace zenip::server
