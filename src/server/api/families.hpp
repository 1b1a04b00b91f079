#pragma once
// The method families of the table; each is one file that adds its rows against the
// catalogue's entries (model/methods.hpp; dispatch.hpp says how). A new family adds its
// entries to the catalogue, its function here and one line to method_table() in
// dispatch.cpp.
namespace zenip::server::api {

class MethodTable;

void add_server_methods(MethodTable& table);  // status, server.stop, formats.list, ui.url
void add_clock_methods(MethodTable& table);   // clock.show, clock.advance
void add_events_methods(MethodTable& table);  // events.wait
void add_session_methods(MethodTable& table);   // session.create, get, list and the settings
void add_document_methods(MethodTable& table);  // document.open, get, list, close, reopen
void add_page_read_methods(MethodTable& table); // page.get
void add_live_methods(MethodTable& table);      // embed.fill, embed.target, message.blocks (server/documents)
void add_resource_methods(MethodTable& table);  // resource.open, text, write, edit (server/documents)
void add_page_methods(MethodTable& table);      // page.create, archive, restore, delete, undelete, facts, ... (server/pages)
void add_folder_methods(MethodTable& table);    // folder.undo (server/folders)
void add_start_methods(MethodTable& table);     // start.places, start.create, start.choose (server/folders)
void add_settings_methods(MethodTable& table);   // config.*, settings.set, settings.unset, settings.git_check
void add_integration_methods(MethodTable& table); // integration.*, settings.integration.*
void add_plugin_methods(MethodTable& table);      // plugins.trust
void add_diagram_methods(MethodTable& table);    // diagram.validate
void add_saving_methods(MethodTable& table);     // page.save, block.update, task.check, page.property, diagram.save, diagram.rework, page.image_copy
void add_comment_methods(MethodTable& table);   // comment.add, reply, edit, list, seen, export and the thread changes
void add_attachment_methods(MethodTable& table);  // attachment.add
void add_permission_methods(MethodTable& table);  // permission.ask, list, decide, withdraw (server/permissions/)
void add_question_methods(MethodTable& table);    // questions.answer, close, ... (server/questions/)
void add_agent_methods(MethodTable& table);  // agent.add, list, remove, assign, forward, screen, hook, unanswered
void add_session_agent_methods(MethodTable& table);  // session.attach, detach, activity
void add_agent_control_methods(MethodTable& table);  // agent.control, controls, products, start (server/control/)
void add_progress_methods(MethodTable& table);  // progress.start, step, end, show, update, log, stop
void add_queue_methods(MethodTable& table);  // queue.move, queue.show (server/queues/)
void add_watch_methods(MethodTable& table);  // watch.add, list, remove (server/watches/)
void add_push_methods(MethodTable& table);  // comment.deliver (server/pushes/)
void add_review_methods(MethodTable& table);  // review.open, show, diff, text, read, done (server/reviews/)
void add_tour_methods(MethodTable& table);  // tour.open, tour.reset, tour.guide, document.start_agent (server/tour/)
void add_dictation_methods(MethodTable& table);  // dictation.*, dictionary.*, transition.* (server/dictation/)
void add_github_methods(MethodTable& table);  // github.pull, head, ask (server/github/)
void add_search_methods(MethodTable& table);  // search (server/search/)
void add_peek_methods(MethodTable& table);    // peek.browse, file, branches, switch, link (server/peek/)
void add_editor_methods(MethodTable& table);  // editor.info, editor.open (server/editors/)
void add_http_runner_methods(MethodTable& table);  // http.send, run, cli, history, ... (server/http_runner/)

}  // namespace zenip::server::api

namespace zenip::server::http {
void add_ui_methods(api::MethodTable& table);  // ui.show (server/http/ui_show.cpp)
}  // namespace zenip::server::http

namespace zenip::server::links {
void add_link_methods(api::MethodTable& table);  // link.unfurl, link.kinds, github_extension.* (server/links/)
}  // namespace zenip::server::links

namespace zenip::server::api {

}  // namespace zenip::server::api
