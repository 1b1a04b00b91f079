#pragma once
// The catalogue of methods: every method the server answers, declared once, with its
// family (the method family of the server that registers its handler) and who may
// call it. The server's dispatcher takes its rows against these entries and refuses any
// other (a test finds the two lists equal); the command line names the method of a
// request by its entry; the human-only rules read `caller`.
//
//   table.add(methods::session_title, handler);     // src/server/sessions
//   request.method = methods::session_title.name;   // src/cli
//
// A new method adds one entry here, in its family's block, and its line to all_methods
// (methods.cpp), which the dispatcher checks a row against: an entry left out there is
// refused its row, and the dispatcher's test names it. Its name is then on the wire
// exactly as written.
#include <span>
#include <string_view>

namespace zenip::methods {

// Who may call a method.
enum class Caller {
  anyone,      // agents, the command line and the pages
  human,       // decides on the human's behalf: refused on the local socket, over HTTP
               // it needs the desktop app's key once that is required
  human_when,  // human-only for some parameter values (server/api/human_only.cpp)
};

struct Method {
  std::string_view name;    // as on the wire
  std::string_view family;  // the server's family: add_<family>_methods
  Caller caller = Caller::anyone;
  // The settings pages' own forms, which change settings without the permission flow
  // agents go through: never served on the local socket.
  bool pages_only = false;
};

// agent (src/server/agents/)
inline constexpr Method agent_add{"agent.add", "agent"};
inline constexpr Method agent_list{"agent.list", "agent"};
inline constexpr Method agent_remove{"agent.remove", "agent"};
inline constexpr Method agent_assign{"agent.assign", "agent"};
inline constexpr Method agent_forward{"agent.forward", "agent"};
inline constexpr Method agent_screen{"agent.screen", "agent"};
inline constexpr Method agent_hook{"agent.hook", "agent"};
inline constexpr Method agent_unanswered{"agent.unanswered", "agent"};

// attachment (src/server/attachments/)
inline constexpr Method attachment_add{"attachment.add", "attachment"};

// agent_control (src/server/control/)
inline constexpr Method agent_control{"agent.control", "agent_control", Caller::human_when};
inline constexpr Method agent_controls{"agent.controls", "agent_control"};
inline constexpr Method agent_start{"agent.start", "agent_control", Caller::human_when};
inline constexpr Method agent_products{"agent.products", "agent_control"};

// comment (src/server/conversations/)
inline constexpr Method comment_add{"comment.add", "comment"};
inline constexpr Method comment_reply{"comment.reply", "comment"};
inline constexpr Method comment_edit{"comment.edit", "comment"};
inline constexpr Method message_block_update{"message.block_update", "comment"};
inline constexpr Method comment_list{"comment.list", "comment"};
inline constexpr Method comment_seen{"comment.seen", "comment"};
inline constexpr Method comment_title{"comment.title", "comment"};
inline constexpr Method comment_resolve{"comment.resolve", "comment"};
inline constexpr Method comment_reopen{"comment.reopen", "comment"};
inline constexpr Method comment_discard{"comment.discard", "comment"};
inline constexpr Method comment_export{"comment.export", "comment"};
inline constexpr Method comment_favorite{"comment.favorite", "comment"};
inline constexpr Method comment_context{"comment.context", "comment"};
inline constexpr Method comment_check_ins{"comment.check_ins", "comment"};
inline constexpr Method comment_auto_resolve{"comment.auto_resolve", "comment"};

// dictation (src/server/dictation/)
inline constexpr Method dictionary_add{"dictionary.add", "dictation"};
inline constexpr Method dictionary_edit{"dictionary.edit", "dictation"};
inline constexpr Method dictionary_delete{"dictionary.delete", "dictation"};
inline constexpr Method dictation_clean{"dictation.clean", "dictation"};
inline constexpr Method dictation_detect{"dictation.detect", "dictation"};
inline constexpr Method dictation_learn{"dictation.learn", "dictation"};
inline constexpr Method dictation_decide{"dictation.decide", "dictation"};
inline constexpr Method dictation_rules{"dictation.rules", "dictation"};
inline constexpr Method dictation_rules_delete{"dictation.rules.delete", "dictation"};
inline constexpr Method dictionary_list{"dictionary.list", "dictation"};

// transition (src/server/dictation/)
inline constexpr Method transition_status{"transition.status", "transition"};
inline constexpr Method transition_finish{"transition.finish", "transition"};

// saving (src/server/document_saves/)
inline constexpr Method page_save{"page.save", "saving"};
inline constexpr Method block_update{"block.update", "saving"};
inline constexpr Method task_check{"task.check", "saving"};
inline constexpr Method page_property{"page.property", "saving"};
inline constexpr Method diagram_save{"diagram.save", "saving"};
inline constexpr Method diagram_rework{"diagram.rework", "saving"};
inline constexpr Method page_image_copy{"page.image_copy", "saving"};

// diagram (src/server/documents/)
inline constexpr Method diagram_validate{"diagram.validate", "diagram"};

// document (src/server/documents/)
inline constexpr Method document_open{"document.open", "document"};
inline constexpr Method document_get{"document.get", "document"};
inline constexpr Method document_list{"document.list", "document"};
inline constexpr Method document_close{"document.close", "document"};
inline constexpr Method document_reopen{"document.reopen", "document"};
inline constexpr Method document_folds{"document.folds", "document"};
inline constexpr Method document_reading{"document.reading", "document"};

// live (src/server/documents/)
inline constexpr Method embed_fill{"embed.fill", "live"};
inline constexpr Method embed_target{"embed.target", "live"};
inline constexpr Method message_blocks{"message.blocks", "live"};
inline constexpr Method message_render{"message.render", "live"};

// page_read (src/server/documents/)
inline constexpr Method page_get{"page.get", "page_read"};

// resource (src/server/documents/)
inline constexpr Method resource_open{"resource.open", "resource"};
inline constexpr Method resource_text{"resource.text", "resource"};
inline constexpr Method resource_write{"resource.write", "resource"};
inline constexpr Method resource_edit{"resource.edit", "resource"};

// editor (src/server/editors/)
inline constexpr Method editor_info{"editor.info", "editor"};
inline constexpr Method editor_open{"editor.open", "editor"};

// folder (src/server/folders/)
inline constexpr Method folder_create{"folder.create", "folder"};
inline constexpr Method folder_title{"folder.title", "folder"};
inline constexpr Method folder_facts{"folder.facts", "folder"};
inline constexpr Method folder_move{"folder.move", "folder"};
inline constexpr Method folder_undo{"folder.undo", "folder"};
inline constexpr Method folder_archive{"folder.archive", "folder"};
inline constexpr Method folder_restore{"folder.restore", "folder"};
inline constexpr Method folder_delete{"folder.delete", "folder"};
inline constexpr Method folder_delete_archived{"folder.delete_archived", "folder"};
inline constexpr Method folder_rename_dir{"folder.rename_dir", "folder"};
inline constexpr Method folder_favorite{"folder.favorite", "folder"};

// start (src/server/folders/)
inline constexpr Method start_places{"start.places", "start"};
inline constexpr Method start_create{"start.create", "start"};
inline constexpr Method start_choose{"start.choose", "start"};

// github (src/server/github/)
inline constexpr Method github_pull{"github.pull", "github"};
inline constexpr Method github_head{"github.head", "github"};
inline constexpr Method github_ask{"github.ask", "github"};
inline constexpr Method review_github_draft{"review.github_draft", "github"};
inline constexpr Method review_github_comment{"review.github_comment", "github"};
inline constexpr Method review_github_remove{"review.github_remove", "github"};
inline constexpr Method review_github_preview{"review.github_preview", "github"};

// ui (src/server/http/)
inline constexpr Method ui_show{"ui.show", "ui"};

// http_runner (src/server/http_runner/)
inline constexpr Method http_send{"http.send", "http_runner"};
inline constexpr Method http_run{"http.run", "http_runner"};
inline constexpr Method http_cli{"http.cli", "http_runner"};
inline constexpr Method http_history{"http.history", "http_runner"};
inline constexpr Method http_globals{"http.globals", "http_runner"};
inline constexpr Method http_global_set{"http.global_set", "http_runner"};
inline constexpr Method http_cookies{"http.cookies", "http_runner"};
inline constexpr Method http_cookies_delete{"http.cookies_delete", "http_runner"};
inline constexpr Method http_env{"http.env", "http_runner"};
inline constexpr Method http_write{"http.write", "http_runner"};

// clock (src/server/life/)
inline constexpr Method clock_show{"clock.show", "clock"};
inline constexpr Method clock_advance{"clock.advance", "clock"};

// events (src/server/life/)
inline constexpr Method events_wait{"events.wait", "events"};

// server (src/server/life/)
inline constexpr Method status{"status", "server"};
inline constexpr Method server_stop{"server.stop", "server"};
inline constexpr Method formats_list{"formats.list", "server"};
inline constexpr Method ui_url{"ui.url", "server"};

// link (src/server/links/)
inline constexpr Method link_unfurl{"link.unfurl", "link"};
inline constexpr Method link_kinds{"link.kinds", "link"};
inline constexpr Method github_extension_pair{"github_extension.pair", "link", Caller::human};
inline constexpr Method github_extension_unpair{"github_extension.unpair", "link", Caller::human};
inline constexpr Method github_extension_status{"github_extension.status", "link"};

// page (src/server/pages/)
inline constexpr Method page_create{"page.create", "page"};
inline constexpr Method page_create_undo{"page.create_undo", "page"};
inline constexpr Method page_template{"page.template", "page"};
inline constexpr Method page_subpage{"page.subpage", "page"};
inline constexpr Method page_subpage_undo{"page.subpage_undo", "page"};
inline constexpr Method page_browse{"page.browse", "page"};
inline constexpr Method page_archive{"page.archive", "page"};
inline constexpr Method page_restore{"page.restore", "page"};
inline constexpr Method page_delete{"page.delete", "page"};
inline constexpr Method page_undelete{"page.undelete", "page"};
inline constexpr Method page_facts{"page.facts", "page"};
inline constexpr Method page_move{"page.move", "page"};
inline constexpr Method page_title{"page.title", "page"};
inline constexpr Method page_rename_file{"page.rename_file", "page"};
inline constexpr Method page_favorite{"page.favorite", "page"};
inline constexpr Method favorites_order{"favorites.order", "page"};
inline constexpr Method section_move{"section.move", "page"};
inline constexpr Method page_link{"page.link", "page"};
inline constexpr Method page_unlink{"page.unlink", "page"};
inline constexpr Method page_reveal{"page.reveal", "page"};

// peek (src/server/peek/)
inline constexpr Method peek_browse{"peek.browse", "peek"};
inline constexpr Method peek_file{"peek.file", "peek"};
inline constexpr Method peek_branches{"peek.branches", "peek"};
inline constexpr Method peek_switch{"peek.switch", "peek"};
inline constexpr Method peek_link{"peek.link", "peek"};

// permission (src/server/permissions/)
inline constexpr Method permission_ask{"permission.ask", "permission"};
inline constexpr Method permission_list{"permission.list", "permission"};
inline constexpr Method permission_decide{"permission.decide", "permission", Caller::human};
inline constexpr Method permission_withdraw{"permission.withdraw", "permission"};

// progress (src/server/progress/)
inline constexpr Method progress_start{"progress.start", "progress"};
inline constexpr Method progress_step{"progress.step", "progress"};
inline constexpr Method progress_end{"progress.end", "progress"};
inline constexpr Method progress_show{"progress.show", "progress"};
inline constexpr Method progress_update{"progress.update", "progress"};
inline constexpr Method progress_log{"progress.log", "progress"};
inline constexpr Method progress_stop{"progress.stop", "progress", Caller::human};

// push (src/server/pushes/)
inline constexpr Method comment_deliver{"comment.deliver", "push"};

// question (src/server/questions/)
inline constexpr Method questions_answer{"questions.answer", "question"};
inline constexpr Method questions_dismiss{"questions.dismiss", "question"};
inline constexpr Method questions_draft{"questions.draft", "question"};
inline constexpr Method questions_close{"questions.close", "question"};
inline constexpr Method questions_send{"questions.send", "question"};
inline constexpr Method questions_open{"questions.open", "question"};
inline constexpr Method questions_place{"questions.place", "question"};
inline constexpr Method questions_read{"questions.read", "question"};

// queue (src/server/queues/)
inline constexpr Method queue_move{"queue.move", "queue"};
inline constexpr Method queue_show{"queue.show", "queue"};

// review (src/server/reviews/)
inline constexpr Method review_submit{"review.submit", "review"};
inline constexpr Method review_submit_page{"review.submit_page", "review"};
inline constexpr Method review_open{"review.open", "review"};
inline constexpr Method review_show{"review.show", "review"};
inline constexpr Method review_diff{"review.diff", "review"};
inline constexpr Method review_text{"review.text", "review"};
inline constexpr Method review_read{"review.read", "review"};
inline constexpr Method review_done{"review.done", "review"};

// search (src/server/search/)
inline constexpr Method search{"search", "search"};

// session_agent (src/server/sessions/)
inline constexpr Method session_attach{"session.attach", "session_agent"};
inline constexpr Method session_detach{"session.detach", "session_agent"};
inline constexpr Method session_activity{"session.activity", "session_agent"};

// session (src/server/sessions/)
inline constexpr Method session_create{"session.create", "session"};
inline constexpr Method session_get{"session.get", "session"};
inline constexpr Method session_list{"session.list", "session"};
inline constexpr Method session_brief{"session.brief", "session"};
inline constexpr Method session_title{"session.title", "session"};
inline constexpr Method session_auto_send{"session.auto_send", "session"};
inline constexpr Method session_auto_resolve{"session.auto_resolve", "session"};
inline constexpr Method session_probe{"session.probe", "session"};
inline constexpr Method session_reveal{"session.reveal", "session"};
inline constexpr Method session_close{"session.close", "session"};

// integration (src/server/settings/)
inline constexpr Method integration_list{"integration.list", "integration"};
inline constexpr Method integration_detect{"integration.detect", "integration"};
inline constexpr Method integration_check{"integration.check", "integration"};
inline constexpr Method integration_enable{"integration.enable", "integration"};
inline constexpr Method settings_integration_enable{"settings.integration.enable", "integration", Caller::anyone, true};
inline constexpr Method integration_disable{"integration.disable", "integration"};
inline constexpr Method settings_integration_disable{"settings.integration.disable", "integration"};

// plugin (src/server/settings/)
inline constexpr Method plugins_trust{"plugins.trust", "plugin", Caller::human};
inline constexpr Method plugin_list{"plugin.list", "plugin"};
inline constexpr Method plugin_preview{"plugin.preview", "plugin"};

// settings (src/server/settings/)
inline constexpr Method config_get{"config.get", "settings"};
inline constexpr Method config_list{"config.list", "settings"};
inline constexpr Method config_agents{"config.agents", "settings"};
inline constexpr Method settings_git_check{"settings.git_check", "settings", Caller::anyone, true};
inline constexpr Method config_set{"config.set", "settings", Caller::human_when};
inline constexpr Method config_unset{"config.unset", "settings", Caller::human_when};
inline constexpr Method settings_set{"settings.set", "settings", Caller::human_when, true};
inline constexpr Method settings_unset{"settings.unset", "settings", Caller::human_when, true};

// tour (src/server/tour/)
inline constexpr Method tour_open{"tour.open", "tour"};
inline constexpr Method tour_reset{"tour.reset", "tour"};
inline constexpr Method tour_guide{"tour.guide", "tour"};
inline constexpr Method document_start_agent{"document.start_agent", "tour"};

// watch (src/server/watches/)
inline constexpr Method watch_add{"watch.add", "watch"};
inline constexpr Method watch_list{"watch.list", "watch"};
inline constexpr Method watch_remove{"watch.remove", "watch"};

// Every method, in the catalogue's order.
std::span<const Method* const> all_methods();

// The entry of a name (matched byte for byte); none for a name no method has.
const Method* find_method(std::string_view name);

// Whether `method` is one of the catalogue's own entries (not a copy made elsewhere).
bool in_catalogue(const Method& method);

}  // namespace zenip::methods
