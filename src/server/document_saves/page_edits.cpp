// The merged write of a page edit made through a method, and the page answer that
// `task.check` and `page.property` give.
#include "server/document_saves/page_edits.hpp"

#include "core/record.hpp"
#include "model/event.hpp"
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

json::value rendered_page_answer(const model::PageView& view, std::string_view page) {
  const json::value written = record::to_value(view);
  const json::object& fields = written.as_object();
  json::object answer;
  answer["page"] = page;
  const json::value* properties = fields.if_contains("properties");
  answer["properties"] = properties ? *properties : json::array();
  if (const json::value* progress = fields.if_contains("progress")) answer["progress"] = *progress;
  const json::value* checklists = fields.if_contains("checklists");
  answer["checklists"] = checklists ? *checklists : json::array();
  answer["source"] = view.source;
  answer["hash"] = text_hash(view.source);
  return answer;
}

}  // namespace zenip::server::document_saves
