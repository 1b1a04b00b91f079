#include "model/methods.hpp"

#include <type_traits>
#include <unordered_map>

#include "core/record.hpp"
#include "model/agent_params.hpp"
#include "model/agent_results.hpp"
#include "model/attachment.hpp"
#include "model/comment_params.hpp"
#include "model/comment_results.hpp"
#include "model/control_params.hpp"
#include "model/control_results.hpp"
#include "model/decoded.hpp"
#include "model/dictation_params.hpp"
#include "model/document.hpp"
#include "model/document_params.hpp"
#include "model/document_results.hpp"
#include "model/embed_params.hpp"
#include "model/folder_params.hpp"
#include "model/github_params.hpp"
#include "model/github_results.hpp"
#include "model/guide.hpp"
#include "model/http_exchange.hpp"
#include "model/http_params.hpp"
#include "model/integration_results.hpp"
#include "model/link.hpp"
#include "model/link_results.hpp"
#include "model/live_results.hpp"
#include "model/page_params.hpp"
#include "model/peek.hpp"
#include "model/permission_params.hpp"
#include "model/permission_results.hpp"
#include "model/plugin.hpp"
#include "model/progress_params.hpp"
#include "model/progress_results.hpp"
#include "model/pull_request.hpp"
#include "model/push_params.hpp"
#include "model/question.hpp"
#include "model/question_params.hpp"
#include "model/question_results.hpp"
#include "model/queue_params.hpp"
#include "model/resource_params.hpp"
#include "model/review_params.hpp"
#include "model/revealed_file.hpp"
#include "model/review_results.hpp"
#include "model/review_scope.hpp"
#include "model/saving_results.hpp"
#include "model/search.hpp"
#include "model/server_params.hpp"
#include "model/server_results.hpp"
#include "model/session_params.hpp"
#include "model/session_results.hpp"
#include "model/settings_params.hpp"
#include "model/settings_results.hpp"
#include "model/start.hpp"
#include "model/submit_params.hpp"
#include "model/transition.hpp"
#include "model/validation.hpp"
#include "model/watch_params.hpp"

namespace zenip::methods {

// Defined here, where every record the entries name is complete: the table below
// takes every entry, so each record_codec an entry points at is made in this unit.
template <class T>
const record::Codec* record_codec() {
  if constexpr (std::is_same_v<T, NoParams>) {
    return nullptr;
  } else {
    return &record::codec_of<T>();
  }
}

namespace {

constexpr const Method* every[] = {
    &agent_add,
    &agent_list,
    &agent_remove,
    &agent_assign,
    &agent_forward,
    &agent_screen,
    &agent_hook,
    &agent_unanswered,
    &attachment_add,
    &agent_control,
    &agent_controls,
    &agent_start,
    &agent_products,
    &comment_add,
    &comment_reply,
    &comment_edit,
    &message_block_update,
    &comment_list,
    &comment_seen,
    &comment_title,
    &comment_resolve,
    &comment_reopen,
    &comment_discard,
    &comment_export,
    &comment_favorite,
    &comment_context,
    &comment_check_ins,
    &comment_auto_resolve,
    &dictionary_add,
    &dictionary_edit,
    &dictionary_delete,
    &dictation_clean,
    &dictation_detect,
    &dictation_learn,
    &dictation_decide,
    &dictation_rules,
    &dictation_rules_delete,
    &dictionary_list,
    &transition_status,
    &transition_finish,
    &page_save,
    &block_update,
    &task_check,
    &page_property,
    &diagram_save,
    &diagram_rework,
    &page_image_copy,
    &diagram_validate,
    &document_open,
    &document_get,
    &document_list,
    &document_close,
    &document_reopen,
    &document_folds,
    &document_reading,
    &embed_fill,
    &embed_target,
    &message_blocks,
    &message_render,
    &page_get,
    &resource_open,
    &resource_text,
    &resource_write,
    &resource_edit,
    &editor_info,
    &editor_open,
    &folder_create,
    &folder_title,
    &folder_facts,
    &folder_move,
    &folder_undo,
    &folder_archive,
    &folder_restore,
    &folder_delete,
    &folder_delete_archived,
    &folder_rename_dir,
    &folder_favorite,
    &start_places,
    &start_create,
    &start_choose,
    &github_pull,
    &github_head,
    &github_ask,
    &review_github_draft,
    &review_github_comment,
    &review_github_remove,
    &review_github_preview,
    &ui_show,
    &http_send,
    &http_run,
    &http_cli,
    &http_history,
    &http_globals,
    &http_global_set,
    &http_cookies,
    &http_cookies_delete,
    &http_env,
    &http_write,
    &clock_show,
    &clock_advance,
    &events_wait,
    &status,
    &server_stop,
    &formats_list,
    &ui_url,
    &link_unfurl,
    &link_kinds,
    &github_extension_pair,
    &github_extension_unpair,
    &github_extension_status,
    &page_create,
    &page_create_undo,
    &page_template,
    &page_subpage,
    &page_subpage_undo,
    &page_browse,
    &page_archive,
    &page_restore,
    &page_delete,
    &page_undelete,
    &page_facts,
    &page_move,
    &page_title,
    &page_rename_file,
    &page_favorite,
    &favorites_order,
    &section_move,
    &page_link,
    &page_unlink,
    &page_reveal,
    &peek_browse,
    &peek_file,
    &peek_branches,
    &peek_switch,
    &peek_link,
    &permission_ask,
    &permission_list,
    &permission_decide,
    &permission_withdraw,
    &progress_start,
    &progress_step,
    &progress_end,
    &progress_show,
    &progress_update,
    &progress_log,
    &progress_stop,
    &comment_deliver,
    &questions_answer,
    &questions_dismiss,
    &questions_draft,
    &questions_close,
    &questions_send,
    &questions_open,
    &questions_place,
    &questions_read,
    &queue_move,
    &queue_show,
    &review_submit,
    &review_submit_page,
    &review_open,
    &review_show,
    &review_diff,
    &review_text,
    &review_read,
    &review_done,
    &search,
    &session_attach,
    &session_detach,
    &session_activity,
    &session_create,
    &session_get,
    &session_list,
    &session_brief,
    &session_title,
    &session_auto_send,
    &session_auto_resolve,
    &session_probe,
    &session_reveal,
    &session_close,
    &integration_list,
    &integration_detect,
    &integration_check,
    &integration_enable,
    &settings_integration_enable,
    &integration_disable,
    &settings_integration_disable,
    &plugins_trust,
    &plugin_list,
    &plugin_preview,
    &config_get,
    &config_list,
    &config_agents,
    &settings_git_check,
    &config_set,
    &config_unset,
    &settings_set,
    &settings_unset,
    &tour_open,
    &tour_reset,
    &tour_guide,
    &document_start_agent,
    &watch_add,
    &watch_list,
    &watch_remove,
};

}  // namespace

std::span<const Method* const> all_methods() { return every; }

const Method* find_method(std::string_view name) {
  // Hashed once: the transports ask for every request.
  static const std::unordered_map<std::string_view, const Method*> by_name = [] {
    std::unordered_map<std::string_view, const Method*> table;
    for (const Method* method : every) table.emplace(method->name, method);
    return table;
  }();
  auto found = by_name.find(name);
  return found == by_name.end() ? nullptr : found->second;
}

bool in_catalogue(const Method& method) {
  const Method* found = find_method(method.name);
  return found == &method;
}

}  // namespace zenip::methods
