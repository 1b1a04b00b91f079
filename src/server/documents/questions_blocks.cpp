/*
 * Reads the questions blocks of a rendered page and stores their parts, diagnostics and JSON in
 * the block's plugin data, together with the human's saved answers.
 */
#include "server/documents/questions_blocks.hpp"

#include <optional>
#include <string>
#include <vector>

#include "questions/questions_json.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

void fill_page_questions_blocks(ServerState& state, model::PageView& view) {
  std::vector<model::QuestionsDraft> drafts;
  {
    // The page's drafts are copied so that the store's lock ends with this scope, before any block
    // is parsed.
    auto store = state.lock_store();
    for (const auto& draft : store->drafts) {
      if (draft.document == view.document_id && draft.page == view.entry.id) drafts.push_back(draft);
    }
  }
  for (auto& block : view.blocks) {
    if (!block.plugin || block.plugin->plugin != "questions" || block.plugin->lang != "questions") continue;
    auto& plugin = *block.plugin;
    auto read = questions::read_questions_block(plugin.source);
    // A block that gives no id of its own goes by its key, and its draft must be stored under that
    // same name.
    const std::string id = read.id ? *read.id : block.key;
    std::optional<model::AnswerMap> draft;
    for (const auto& candidate : drafts) {
      if (candidate.id == id) {
        draft = candidate.answers;
        break;
      }
    }
    // Emptied first, so filling the same view again does not double the parts.
    plugin.parts.clear();
    for (const auto& question : read.questions)
      plugin.parts.push_back({question.id, question.header.empty() ? question.question : question.header});
    plugin.diagnostics = read.diagnostics;
    plugin.data = questions::questions_block_json(read, draft);
  }
}

}  // namespace zenip::server
