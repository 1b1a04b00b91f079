#pragma once
// The write shared by `task.check` and `page.property`: a page text computed from the
// file as read, merged into the file as it is now. The human's edit is the server's
// own and is announced; the agent's is not recorded and not announced, so the file
// watcher takes it as the agent's own write. Their answer: the page as it renders now.
#include <filesystem>
#include <string_view>

#include "core/json.hpp"
#include "model/documents/document.hpp"
#include "model/conversations/reply.hpp"
#include "model/pages/page.hpp"
#include "model/documents/saving_results.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::document_saves {

void write_page_edit(ServerState& state, const model::Document& document, std::string_view page,
                     const std::filesystem::path& file, std::string_view before, std::string_view after,
                     model::Author author);

// `page`, `properties`, `progress` (when the page has tasks), `checklists`, `source`
// and its `hash`.
model::PageEditResult rendered_page_answer(const model::PageView& view, std::string_view page);

}  // namespace zenip::server::document_saves
