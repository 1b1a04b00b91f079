#pragma once
// What the arms of the command runner share: the value conventions of parameter
// objects and the arms themselves, one function per command family, each defined in its
// family's file (`comment.cpp`, `session.cpp`, ...).
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.hpp"
#include "client/connection.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/conversations/reply.hpp"

namespace zenip::cli::arms {

// The visitor of a command variant: one lambda per alternative.
template <class... Fns>
struct Overload : Fns... {
  using Fns::operator()...;
};

// A message's writer as the methods' records hold it.
model::Author author_of(Author author);
// The text of a JSON string, "" for anything else or nothing.
std::string text_of(const json::value* value);
// A text option: its string, or null when it was not given.
json::value text_or_null(const std::optional<std::string>& text);
// A repeatable option: an array of strings, empty when not given.
json::value strings(const std::vector<std::string>& values);
// The caller's identity as the command line detects it: its working folder, the agent
// tool and its version, and from the environment `pane` and `session`.
model::AgentIdentity detected_caller();
// absolute_path's text; fails with "path contains invalid UTF-8 characters" for a
// path that is not valid text.
std::string absolute_text(const std::filesystem::path& path);
// A book or document named on the command line: a path that exists goes as its
// absolute path, anything else (a document id) as given.
std::string document_text(const std::string& document);

// The members `keys` names, in that order, from the written forms of the records the
// server reads: a command's request lists its members in its own order and may leave
// some of a record's out. The first record that writes a key gives it; a key none of
// them writes (an optional written only when set) goes as null.
json::object members_in_order(const std::vector<std::string_view>& keys, std::initializer_list<json::value> written);
template <class... Records>
json::object record_members(const std::vector<std::string_view>& keys, const Records&... records) {
  return members_in_order(keys, {record::to_value(records)...});
}

// Sends and prints the answer with print_json.
void send_and_print(client::ServerConnection& connection, std::string_view method, json::value params);

void run_open(client::ServerConnection& connection, const OpenArgs& args);
void run_wait(client::ServerConnection& connection, const WaitArgs& args);
void run_attach(client::ServerConnection& connection, const AttachArgs& args);
void run_detach(client::ServerConnection& connection, const Detach& args);
void run_config(client::ServerConnection& connection, const ConfigCommand& command);
void run_session(client::ServerConnection& connection, const SessionCommand& command);
void run_document(client::ServerConnection& connection, const DocumentCommand& command);
void run_clock(client::ServerConnection& connection, const ClockArgs& args);
void run_comment(client::ServerConnection& connection, const CommentCommand& command);
void run_export(client::ServerConnection& connection, const ExportArgs& args);
void run_ui(client::ServerConnection& connection, const UiArgs& args);
void run_page(client::ServerConnection& connection, const PageCommand& command);
void run_agent(client::ServerConnection& connection, const AgentCommand& command);
void run_watch(client::ServerConnection& connection, const WatchArgs& args);
void run_queue(client::ServerConnection& connection, const QueueCommand& command);
void run_working(client::ServerConnection& connection, const WorkingArgs& args);
void run_task(client::ServerConnection& connection, const TaskCommand& command);
void run_view(client::ServerConnection& connection, const ViewCommand& command);
void run_http(client::ServerConnection& connection, const HttpCommand& command);
// The `http.cli` request of a subcommand; a conversation named without its message
// fails here, before a server is reached, or started.
json::object http_params(const HttpCommand& command);

// `working`'s `session.activity` parameters: `--done` sends no document and no note.
json::value working_params(const WorkingArgs& args);
// `view show`: each view block of `page.get`'s answer (only `block`, when given) as the
// rows it shows; fails "the page has no view block" or "... `<block>`".
json::value views_of(const json::value& answer, const std::optional<std::string>& block);
void run_review(client::ServerConnection& connection, const ReviewCommand& command);
// `review open` sends `repo` as the canonical --repo, else the working folder.
std::string_view review_method(const ReviewCommand& command);
json::value review_params(const ReviewCommand& command);
void run_folder(client::ServerConnection& connection, const FolderCommand& command);
// The method of a `folder` command and its parameters, keys in the method's order.
// Fails for `rename` with both a name and --title, or neither: "give the folder a new
// name on disk or a new --title, one of them".
std::pair<std::string, json::object> folder_request(const FolderCommand& command);
void run_render(client::ServerConnection& connection, const RenderArgs& args);
void run_integration(client::ServerConnection& connection, const IntegrationCommand& command);
// `figma pull`: runs without the server.
void run_figma(const FigmaCommand& command);
// `tour create` and `tour reset` run without a server and print the tour result.
void run_tour(const TourCommand& command);

// `render`'s checks: the scale lies from 0.25 to 4 ("--scale takes a value from 0.25
// to 4, got <value>"); the picture format is --as, else the extension of --out, else PNG
// ("cannot tell the image format from <out>, name it .png or .svg or pass --as").
void check_scale(double scale);
ImageFormat render_format(const std::optional<ImageFormat>& image, const std::optional<std::filesystem::path>& out);

// The integration family's requests (`list`, `check`, `enable`, `disable`). An
// `--input` without "=" fails with "--input takes STEP=VALUE, not <value>".
std::string_view integration_method(const IntegrationCommand& command);
json::value integration_params(const IntegrationCommand& command);
void run_search(client::ServerConnection& connection, const Search& args);
// `search`'s parameters, and its answer with each snippet as one text ("**" around the
// matches) and without the hits' groups.
json::value search_params(const Search& args);
void compact_search_answer(json::value& answer);

// `plugin list` asks the server (`plugin.list`); `plugin new` writes the new plugin's
// folder without one and prints what it wrote.
void run_plugin(client::ServerConnection& connection, const PluginCommand& command);
bool runs_without_server(const PluginCommand& command);
void run_plugin_new(const plugin::New& created);
json::value plugin_list_params(const plugin::List& list);

// `zenip progress`: `run` and `pipe` reach the server themselves (a run whose server
// cannot be reached still runs its command) and end the process with the run's exit
// code; the other commands are one request each.
bool follows_output(const ProgressCommand& command);
[[noreturn]] void run_progress_follow(const ProgressCommand& command);
void run_progress(client::ServerConnection& connection, const ProgressCommand& command);
std::string_view progress_method(const ProgressCommand& command);
json::value progress_params(const ProgressCommand& command);

// The pure parts of the arms, for the tests: the parameter objects in their key order.
json::object wait_params(const WaitArgs& args);
json::value ui_params(const UiArgs& args);
// The `url` of `ui.url`'s answer when it is a string, else "" (then nothing is opened).
std::string answer_url(const json::value& answer);
json::value config_params(const ConfigCommand& command);
json::value session_params(const SessionCommand& command);
json::value document_params(const DocumentCommand& command);
std::string_view config_method(const ConfigCommand& command);
std::string_view session_method(const SessionCommand& command);
std::string_view document_method(const DocumentCommand& command);

// The agent family's requests: list, add (the new agent read from herdr), remove,
// forward, permissions (`permission.list`), stop and set (`agent.control`), controls.
std::string_view agent_method(const AgentCommand& command);
json::value agent_params(const AgentCommand& command);

// `comment add` and `comment reply`: upload the attachments, then send the message.
json::value send_comment_add(client::ServerConnection& connection, const comment::Add& add);
json::value send_comment_reply(client::ServerConnection& connection, const comment::Reply& reply);

// The watch and queue families' requests; a watch without a document fails before
// sending: "name the document to watch, `zenip watch d13 --page <page>`".
std::string_view watch_method(const WatchArgs& args);
json::value watch_params(const WatchArgs& args);
std::string_view queue_method(const QueueCommand& command);
json::value queue_params(const QueueCommand& command);

// The comment family's requests other than `add` and `reply`, and `export`'s.
std::string_view comment_method(const CommentCommand& command);
json::value comment_params(const CommentCommand& command);
json::value export_params(const ExportArgs& args);
// The resolve hint and the note of a held-back reply, added to `comment reply`'s answer.
void annotate_reply_answer(json::value& answer, const comment::Reply& reply);

// The page family's requests, and what `page list` and `page show` make of their
// answers: the page list object (fails "<document> is a diagram, not a book of
// pages"), and the page thinned unless `--html`, or its one `--block`.
std::string_view page_method(const PageCommand& command);
json::object page_params(const PageCommand& command);
json::object page_move_params(const page::Move& move);
json::value page_list_of(const json::value& answer, std::string_view document);
void strip_page_renderings(json::value& answer);
json::value page_view_of(json::value answer, const page::Show& show);

// `document show` prints the answer without the archived pages of a book.
void drop_archived(json::value& answer);
// `document source` prints the answer's source as it is, or nothing.
std::string source_text(const json::value& answer);

}  // namespace zenip::cli::arms
