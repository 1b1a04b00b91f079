// The merged write of a page edit made through a method, and the page answer that
// `task.check` and `page.property` give.
#include "server/document_saves/page_edits.hpp"

#include "core/record.hpp"
#include "model/events/event.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::document_saves {

void write_page_edit(ServerState& state, const model::Document& document, std::string_view page,
                     const std::filesystem::path& file, std::string_view before, std::string_view after,
                     model::Author author) {
  const bool human = author == model::Author::user;
  // Merged under the own-writes lock either way: a change made on disk since the read
  // is kept, not overwritten with a text computed before it.
  auto written = write_book_file_merged(state, file, before, after, {},
                                        {.follow_file_line_ends = false, .record = human});
  if (!human) return;
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::PageEdited{std::string(page), file});
    if (!written.conflicts.empty()) {
      changes.push(document.session_id, document.id,
                   model::EditConflict{std::string(page), std::nullopt, file, written.conflicts, false, false});
    }
  });
}

model::PageEditResult rendered_page_answer(const model::PageView& view, std::string_view page) {
  return {std::string(page), view.entry.properties, view.entry.progress, view.checklists, view.source, text_hash(view.source)};
}

}  // namespace zenip::server::document_saves
