/*
 * Finds a page's questions blocks by their plugin mark and reads each one's source anew until the
 * wanted name matches.
 */
#include "questions/rendered_blocks.hpp"

#include "questions/questions_block.hpp"

namespace zenip::questions {

bool is_questions_block(const model::PageBlock& block) {
  return block.plugin && block.plugin->plugin == "questions" && block.plugin->lang == "questions";
}

std::optional<std::string> questions_block_key_by_id(const model::PageView& view, std::string_view name) {
  for (const auto& block : view.blocks) {
    if (!is_questions_block(block)) continue;
    auto read = read_questions_block(block.plugin->source);
    // The key counts only for a block without an id: one with an id is not found by its key.
    const std::string& match = read.id ? *read.id : block.key;
    if (match == name) return block.key;
  }
  return std::nullopt;
}

}  // namespace zenip::questions
