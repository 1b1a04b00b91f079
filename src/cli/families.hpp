#pragma once
// Each top-level command of the tree: how it is declared and how its matches become its
// record. One family per source file; the root puts them in order.
#include "cli/commands.hpp"
#include "cli/tree.hpp"

namespace zenip::cli {

CommandDef build_open();
OpenArgs parse_open_args(Matches& m);
CommandDef build_validate();
ValidateArgs parse_validate_args(Matches& m);
CommandDef build_render();
RenderArgs parse_render_args(Matches& m);
CommandDef build_wait();
WaitArgs parse_wait_args(Matches& m);

// `attach`, `agent`, `session`, `page` and `folder` are created by the root, which hands
// them to their builders and sets their about texts afterwards.
CommandDef augment_attach_args(CommandDef attach);
AttachArgs parse_attach_args(Matches& m);
CommandDef augment_agent_subcommands(CommandDef agent);
AgentCommand parse_agent_command(Matches& m);
CommandDef augment_session_subcommands(CommandDef session);
SessionCommand parse_session_command(Matches& m);
CommandDef augment_page_subcommands(CommandDef page);
PageCommand parse_page_command(Matches& m);
CommandDef augment_folder_subcommands(CommandDef folder);
FolderCommand parse_folder_command(Matches& m);

CommandDef build_detach();
Detach parse_detach(Matches& m);
CommandDef build_hook();
Hook parse_hook(Matches& m);
CommandDef build_tour();
TourCommand parse_tour_command(Matches& m);
CommandDef build_config();
ConfigCommand parse_config_command(Matches& m);
CommandDef build_document();
DocumentCommand parse_document_command(Matches& m);
CommandDef build_task();
TaskCommand parse_task_command(Matches& m);
CommandDef build_view();
ViewCommand parse_view_command(Matches& m);
CommandDef build_search();
Search parse_search(Matches& m);
CommandDef build_review();
ReviewCommand parse_review_command(Matches& m);
CommandDef build_export();
ExportArgs parse_export_args(Matches& m);
CommandDef build_working();
WorkingArgs parse_working_args(Matches& m);
CommandDef build_plugin();
PluginCommand parse_plugin_command(Matches& m);
CommandDef build_figma();
FigmaCommand parse_figma_command(Matches& m);
CommandDef build_ui();
UiArgs parse_ui_args(Matches& m);
CommandDef build_status();
CommandDef build_formats();
CommandDef build_version();
CommandDef build_clock();
ClockArgs parse_clock_args(Matches& m);
CommandDef build_server();
ServerCommand parse_server_command(Matches& m);
// `server run`: the server in the foreground, logging to standard output, until it stops.
void run_server_in_foreground(const server::Run& run);
CommandDef build_install_skill();
InstallSkillArgs parse_install_skill_args(Matches& m);
CommandDef build_completion();
Completion parse_completion(Matches& m);

CommandDef build_integration();
IntegrationCommand parse_integration_command(Matches& m);

// `comment` is created by the root, which hands it here and sets its about text afterwards.
CommandDef augment_comment_subcommands(CommandDef comment);
CommentCommand parse_comment_command(Matches& m);

CommandDef build_http();
HttpCommand parse_http_command(Matches& m);
CommandDef build_watch();
WatchArgs parse_watch_args(Matches& m);
CommandDef build_queue();
QueueCommand parse_queue_command(Matches& m);
CommandDef build_progress();
ProgressCommand parse_progress_command(Matches& m);

// The halves of `comment` that write a message, and the `--author` option that `add`,
// `reply` and `edit` share.
CommandDef comment_add_command();
CommandDef comment_reply_command();
comment::Add read_comment_add(Matches& m);
comment::Reply read_comment_reply(Matches& m);
ArgDef author_option();

}  // namespace zenip::cli
