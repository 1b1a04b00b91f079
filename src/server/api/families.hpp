#pragma once
// The method families of the table; each is one file that adds its rows against the
// catalogue's entries (model/methods.hpp; dispatch.hpp says how). A new family adds its
// entries to the catalogue, its function here and one line to method_table() in
// dispatch.cpp.
namespace zenip::server::api {

class MethodTable;

void add_server_methods(MethodTable& table);  // server/life/
void add_clock_methods(MethodTable& table);  // server/life/
void add_events_methods(MethodTable& table);  // server/life/
void add_session_methods(MethodTable& table);  // server/sessions/
void add_document_methods(MethodTable& table);  // server/documents/
void add_page_read_methods(MethodTable& table);  // server/documents/
void add_live_methods(MethodTable& table);  // server/documents/
void add_resource_methods(MethodTable& table);  // server/documents/
void add_page_methods(MethodTable& table);  // server/pages/
void add_folder_methods(MethodTable& table);  // server/folders/
void add_start_methods(MethodTable& table);  // server/folders/
void add_settings_methods(MethodTable& table);  // server/settings/
void add_integration_methods(MethodTable& table);  // server/settings/
void add_plugin_methods(MethodTable& table);  // server/settings/
void add_diagram_methods(MethodTable& table);  // server/documents/
void add_saving_methods(MethodTable& table);  // server/document_saves/
void add_comment_methods(MethodTable& table);  // server/conversations/
void add_attachment_methods(MethodTable& table);  // server/attachments/
void add_permission_methods(MethodTable& table);  // server/permissions/
void add_question_methods(MethodTable& table);  // server/questions/
void add_agent_methods(MethodTable& table);  // server/agents/
void add_session_agent_methods(MethodTable& table);  // server/sessions/
void add_agent_control_methods(MethodTable& table);  // server/control/
void add_progress_methods(MethodTable& table);  // server/progress/
void add_queue_methods(MethodTable& table);  // server/queues/
void add_watch_methods(MethodTable& table);  // server/watches/
void add_push_methods(MethodTable& table);  // server/pushes/
void add_review_methods(MethodTable& table);  // server/reviews/
void add_tour_methods(MethodTable& table);  // server/tour/
void add_dictation_methods(MethodTable& table);  // server/dictation/
void add_github_methods(MethodTable& table);  // server/github/
void add_search_methods(MethodTable& table);  // server/search/
void add_peek_methods(MethodTable& table);  // server/peek/
void add_editor_methods(MethodTable& table);  // server/editors/
void add_http_runner_methods(MethodTable& table);  // server/http_runner/

}  // namespace zenip::server::api

namespace zenip::server::http {
void add_ui_methods(api::MethodTable& table);  // server/http/
}  // namespace zenip::server::http

namespace zenip::server::links {
void add_link_methods(api::MethodTable& table);  // server/links/
}  // namespace zenip::server::links

