// The root of the command tree, the table of the top-level subcommands in their order
// (how each is declared, parsed and run), and the parse of the root's matches into `Cli`.
#include <array>

#include "cli/arms.hpp"
#include "cli/cli.hpp"
#include "cli/command_table.hpp"
#include "cli/local_commands.hpp"
#include "cli/runner.hpp"
#include "client/connection.hpp"
#include "model/catalogue/methods.hpp"
#include "cli/families.hpp"
#include "cli/help.hpp"
#include "cli/matcher.hpp"

namespace zenip::cli {
namespace {

constexpr const char* about = "Interactive docs with live diagrams, for agents and the humans reviewing their work";

// The line breaks and the column of the examples are part of the string, so an edit has to keep
// the lines short and aligned by hand.
constexpr const char* long_about =
    "zenip is a local docs server. An agent writes markdown pages and diagrams into your repository,\n"
    "a human reads and annotates them in the zenip app, and their notes go back to the agent.\n"
    "\n"
    "A folder of markdown files is a book: every file is a page, sub folders are sections. A page\n"
    "embeds diagrams with `![Title](model.mmd)` or a ```mermaid fence, and zenip draws them\n"
    "as interactive diagrams: pan, zoom, follow the arrows, comment on a class or a message. A\n"
    "single .mmd file opens as a diagram on its own.\n"
    "\n"
    "The agent writes the files with its own tools. zenip renders them, watches them for changes\n"
    "and collects the annotations. What the human edits in zenip, a page or an SVG picture,\n"
    "zenip writes back into the same file.\n"
    "\n"
    "  zenip validate docs/spec                      check pages, links and diagrams first\n"
    "  zenip open docs/spec --session my-work        show it, print the URL to pass on\n"
    "  zenip attach --session my-work                be told when the human answers\n"
    "  zenip comment list --session my-work          read what they wrote\n"
    "\n"
    "Outside a multiplexer, replace `attach` with `wait --since <cursor>`, which blocks until\n"
    "something happens. Every command starts the server when none is running, except `validate`,\n"
    "which only reads the files.";

// Takes the definition by value and hands it back changed, so it can wrap an expression. It runs
// last in the builders below, which is why its text stands whatever description the definition
// held before.
CommandDef with_about(CommandDef cmd, std::string text) {
  cmd.about = std::move(text);
  return cmd;
}

// The empty description is a placeholder that with_about replaces. attach starts from `command`,
// as it has arguments of its own, while the builders below start from `family`, as they hold
// subcommands.
CommandDef build_attach() {
  return with_about(augment_attach_args(command("attach", "")),
                    "Be pushed what the human does, instead of waiting for it");
}

CommandDef build_agent() {
  return with_about(augment_agent_subcommands(family("agent", "")),
                    "The agents working on a session: the lead, the delegates it started in their own panes, "
                    "their subagents");
}

CommandDef build_session() {
  return with_about(augment_session_subcommands(family("session", "")),
                    "Sessions group the documents of one piece of work");
}

CommandDef build_page() {
  return with_about(augment_page_subcommands(family("page", "")),
                    "The pages of a book, cut into the blocks comments anchor to, and their properties");
}

CommandDef build_folder() {
  return with_about(augment_folder_subcommands(family("folder", "")),
                    "Folders of a book: make, rename, move, archive and restore them, the way the page list "
                    "does. Their pages, links and threads follow");
}

CommandDef build_comment() {
  return with_about(augment_comment_subcommands(family("comment", "")), "Comments and annotations on a document");
}

// Fits a typed parser into the table's parse column. The parser is a template argument, so each
// pair gives a plain function with the one signature the rows need, and the returned record
// converts into its Command alternative.
template <class Record, Record (*parse)(Matches&)>
Command wrap(Matches& m) {
  return parse(m);
}

// For the subcommands without arguments: status, formats and version. The matches are ignored and
// the empty record just marks which one was chosen.
template <class Record>
Command bare(Matches&) {
  return Record{};
}

// The counterpart of wrap for running: it takes the record back out of the Command and calls the
// typed function. std::get throws when the command holds another type, which happens if a row's
// Record does not match its place in the variant. The json flag is dropped here, so the typed
// functions never see it.
template <class Record, void (*run)(client::ServerConnection&, const Record&)>
void arm(client::ServerConnection& connection, const Command& command, bool) {
  run(connection, std::get<Record>(command));
}

// Written by hand because the Formats record carries nothing to send: the method goes out with
// null parameters.
void run_formats(client::ServerConnection& connection, const Command&, bool) {
  arms::send_and_print(connection, methods::formats_list.name, nullptr);
}

// The top-level subcommands in the order of help and of `Command`.
const std::array<CommandRow, 36> top_level{{
    {"open", build_open, wrap<OpenArgs, parse_open_args>, nullptr, arm<OpenArgs, arms::run_open>},
    {"validate", build_validate, wrap<ValidateArgs, parse_validate_args>, run_validate_locally, nullptr},
    {"render", build_render, wrap<RenderArgs, parse_render_args>, nullptr, arm<RenderArgs, arms::run_render>},
    {"wait", build_wait, wrap<WaitArgs, parse_wait_args>, nullptr, arm<WaitArgs, arms::run_wait>},
    {"attach", build_attach, wrap<AttachArgs, parse_attach_args>, nullptr, arm<AttachArgs, arms::run_attach>},
    {"detach", build_detach, wrap<Detach, parse_detach>, nullptr, arm<Detach, arms::run_detach>},
    {"agent", build_agent, wrap<AgentCommand, parse_agent_command>, nullptr, arm<AgentCommand, arms::run_agent>},
    {"hook", build_hook, wrap<Hook, parse_hook>, run_hook_locally, nullptr},
    {"integration", build_integration, wrap<IntegrationCommand, parse_integration_command>, run_integration_locally,
     arm<IntegrationCommand, arms::run_integration>},
    {"tour", build_tour, wrap<TourCommand, parse_tour_command>, run_tour_locally, nullptr},
    {"config", build_config, wrap<ConfigCommand, parse_config_command>, nullptr, arm<ConfigCommand, arms::run_config>},
    {"session", build_session, wrap<SessionCommand, parse_session_command>, nullptr,
     arm<SessionCommand, arms::run_session>},
    {"document", build_document, wrap<DocumentCommand, parse_document_command>, nullptr,
     arm<DocumentCommand, arms::run_document>},
    {"page", build_page, wrap<PageCommand, parse_page_command>, nullptr, arm<PageCommand, arms::run_page>},
    {"folder", build_folder, wrap<FolderCommand, parse_folder_command>, nullptr, arm<FolderCommand, arms::run_folder>},
    {"task", build_task, wrap<TaskCommand, parse_task_command>, nullptr, arm<TaskCommand, arms::run_task>},
    {"view", build_view, wrap<ViewCommand, parse_view_command>, nullptr, arm<ViewCommand, arms::run_view>},
    {"search", build_search, wrap<Search, parse_search>, nullptr, arm<Search, arms::run_search>},
    {"review", build_review, wrap<ReviewCommand, parse_review_command>, nullptr, arm<ReviewCommand, arms::run_review>},
    {"comment", build_comment, wrap<CommentCommand, parse_comment_command>, nullptr,
     arm<CommentCommand, arms::run_comment>},
    {"export", build_export, wrap<ExportArgs, parse_export_args>, nullptr, arm<ExportArgs, arms::run_export>},
    {"http", build_http, wrap<HttpCommand, parse_http_command>, run_http_locally, arm<HttpCommand, arms::run_http>},
    {"working", build_working, wrap<WorkingArgs, parse_working_args>, nullptr, arm<WorkingArgs, arms::run_working>},
    {"watch", build_watch, wrap<WatchArgs, parse_watch_args>, nullptr, arm<WatchArgs, arms::run_watch>},
    {"queue", build_queue, wrap<QueueCommand, parse_queue_command>, nullptr, arm<QueueCommand, arms::run_queue>},
    {"progress", build_progress, wrap<ProgressCommand, parse_progress_command>, run_progress_locally,
     arm<ProgressCommand, arms::run_progress>},
    {"plugin", build_plugin, wrap<PluginCommand, parse_plugin_command>, run_plugin_locally,
     arm<PluginCommand, arms::run_plugin>},
    {"figma", build_figma, wrap<FigmaCommand, parse_figma_command>, run_figma_locally, nullptr},
    {"ui", build_ui, wrap<UiArgs, parse_ui_args>, nullptr, arm<UiArgs, arms::run_ui>},
    {"status", build_status, bare<Status>, run_status_locally, nullptr},
    {"formats", build_formats, bare<Formats>, nullptr, run_formats},
    {"clock", build_clock, wrap<ClockArgs, parse_clock_args>, nullptr, arm<ClockArgs, arms::run_clock>},
    {"version", build_version, bare<Version>, run_version_locally, nullptr},
    {"server", build_server, wrap<ServerCommand, parse_server_command>, run_server_locally, nullptr},
    {"install-skill", build_install_skill, wrap<InstallSkillArgs, parse_install_skill_args>, run_install_skill_locally,
     nullptr},
    {"completion", build_completion, wrap<Completion, parse_completion>, run_completion_locally, nullptr},
}};

// Compares the counts only. The order matters just as much, since command_row uses the variant's
// index as the row number: with two rows swapped this still compiles, but a command would get its
// neighbour's name and functions. A new subcommand therefore needs its row and its alternative at
// the same position. In a row, a null fourth entry means no local run and a null fifth no run
// through the server; run_commands tries the local one first and goes on when it gives false.
static_assert(top_level.size() == std::variant_size_v<Command>, "one top-level subcommand per alternative");

// Finds the row by name, not by index, because there is no Command yet; the row's parser makes it.
// From then on the index leads back to the same row.
Command parse_command(Matches& root) {
  Matches chosen = take_subcommand(root);
  for (const CommandRow& entry : top_level) {
    if (chosen.name == entry.name) return entry.parse(chosen);
  }
  // parse_cli checks the name against the same table before calling, so this guards other callers.
  // It must not return, as no value follows.
  unknown_subcommand(chosen.name);
}

}  // namespace

// Builds the whole tree anew on every call, which lets parse_command_line make a second one for
// its error text.
CommandDef build_cli() {
  CommandDef root = command("zenip", about);
  root.long_about = long_about;
  root.args = {
      Arg::flag("skill").help("Print the agent skill's SKILL.md to stdout and exit"),
      Arg::flag("json").global().help("Machine readable output, also for the commands that print a summary"),
  };
  // The name inside the built definition has to equal the name in its row: matching goes by the
  // first, parse_command by the second. If they differ, the subcommand shows up in the tree but
  // parse_cli leaves the command absent.
  for (const CommandRow& entry : top_level) root.subcommands.push_back(entry.build());
  return root;
}

// Takes the matches by value, since the take functions and parse_command work on a modifiable
// object; the caller moves its own in.
Cli parse_cli(Matches matches) {
  Cli cli;
  cli.skill = take_flag(matches, "skill");
  cli.json = take_flag(matches, "json");
  // A name outside the table leaves the command absent; matches made from the tree
  // always hold a known one.
  bool known = false;
  // The subcommand is tested before its name is read, as a bare `zenip` has none. known then stays
  // false, cli.command stays empty, and run_commands opens the server's pages and prints the
  // status.
  for (const CommandRow& entry : top_level) known = known || (matches.subcommand && matches.subcommand->name == entry.name);
  if (known) cli.command = parse_command(matches);
  return cli;
}

std::string_view command_name(const Command& command) { return command_row(command).name; }

// Relies on the table following the order of Command: a command whose index is 2 gets the third
// row, `render`. at() throws on an index outside the table, which includes that of a variant left
// without a value. The reference points into the static table and stays valid after the command is
// gone.
const CommandRow& command_row(const Command& command) { return top_level.at(command.index()); }

// Gives either a parsed Cli with exit code 0 or a text with the code and stream to end with, so
// the caller does the printing and exiting.
ParseOutcome parse_command_line(const std::vector<std::string>& argv) {
  MatchOutcome matched = match_args(build_cli(), argv);
  // No matches means the matcher already settled the outcome; its text, exit code and choice of
  // stream are passed on unchanged.
  if (!matched.matches) return {std::nullopt, matched.exit_code, std::move(matched.text), matched.to_stderr};
  try {
    // Parsing can still fail after the arguments matched, when a record's parser finds a value or
    // combination it refuses. Only UsageError is turned into an outcome; other exceptions go on to
    // the caller.
    return {parse_cli(std::move(*matched.matches)), 0, "", false};
  } catch (const UsageError& error) {
    // Shown against a freshly built tree, with the usage of the command line.
    CommandDef root = build_cli();
    // Exit code 2 and standard error mark wrong usage. The list holds the root alone, so the usage
    // shown is zenip's own and not that of the subcommand; root is a local and has to live until
    // the text is made.
    return {std::nullopt, 2, render_usage_error({&root}, error.what()), true};
  }
}

}  // namespace zenip::cli
