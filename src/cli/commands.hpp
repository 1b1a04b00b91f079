#pragma once
// The records a parsed command line yields, one per top-level subcommand, in the order of
// the command tree. A family with subcommands of its own is a variant of one record per
// subcommand. Optional fields are absent when not given, lists are in command-line order,
// flags are false unless given; defaults that help texts promise are applied later by the
// code that acts on a record.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/time_stretch.hpp"
#include "cli/values.hpp"

namespace zenip::cli {

using Path = std::filesystem::path;
using Text = std::optional<std::string>;

struct OpenArgs {
  Path path;
  Text session, title, format, kind;
  bool scaffold = false, no_open = false, background = false, force = false;
};

struct ValidateArgs {
  Path path;
  Text format;
};

struct RenderArgs {
  Path path;
  std::optional<Path> out;
  std::optional<ImageFormat> image;
  double scale = 1;
  Theme theme = Theme::Dark;
  std::optional<Path> browser;
  Text format;
};

struct WaitArgs {
  Text session, document;
  std::optional<std::uint64_t> since;
  std::vector<std::string> kind;
  std::uint64_t timeout = 600000;
  bool no_announce = false;
};

struct AttachArgs {
  Text session, agent;
  std::vector<std::string> kind;
  Text label, model, effort;
  std::vector<std::string> info;
  Text name, parent, thread, task;
};

struct Detach {
  Text session, name;
};

namespace agent {
struct Add {
  Text session;
  std::string name, pane;
  Text task, thread;
  std::optional<Path> worktree;
  Text model, effort;
};
struct List { Text session; };
struct Remove { std::string name; Text session; };
struct Forward { std::string comment, name; };
struct Permissions { Text session; };
struct Stop { std::string name; Text session, thread; };
struct Set { std::string name; Text session, model, effort, permission, thread; };
struct Controls { std::string name; Text session; };
}  // namespace agent
using AgentCommand = std::variant<agent::Add, agent::List, agent::Remove, agent::Forward, agent::Permissions,
                                  agent::Stop, agent::Set, agent::Controls>;

struct Hook {
  HookEvent event = HookEvent::Stop;
};

namespace integration {
struct Install {
  IntegrationAgent agent = IntegrationAgent::Claude;
  std::optional<std::filesystem::path> path;
  bool dry_run = false, yes = false;
};
struct Uninstall {
  IntegrationAgent agent = IntegrationAgent::Claude;
  std::optional<std::filesystem::path> path;
};
struct List {};
struct Detect {};
struct Check {
  std::string id;
  std::vector<std::string> inputs;
};
struct Enable {
  std::string id;
  std::vector<std::string> features, inputs;
};
struct Disable {
  std::string id;
};
}  // namespace integration
using IntegrationCommand = std::variant<integration::Install, integration::Uninstall, integration::List,
                                        integration::Detect, integration::Check, integration::Enable,
                                        integration::Disable>;

namespace tour {
struct Create {};
struct Reset {};
}  // namespace tour
using TourCommand = std::variant<tour::Create, tour::Reset>;

namespace config {
struct List {};
struct Get { std::string key; };
struct Set { std::string key; std::vector<std::string> value; };
struct Unset { std::string key; };
struct Agents {};
}  // namespace config
using ConfigCommand = std::variant<config::List, config::Get, config::Set, config::Unset, config::Agents>;

namespace session {
struct List { bool include_closed = false; };
struct Create { Text name; std::optional<Path> cwd; Text brief; };
struct Show { std::string target; };
struct Brief { std::string target; Text brief; };
struct Title { std::string target; Text title; };
struct Close { std::string target; };
}  // namespace session
using SessionCommand = std::variant<session::List, session::Create, session::Show, session::Brief,
                                    session::Title, session::Close>;

namespace document {
struct List { Text session; bool include_closed = false; };
struct Show { std::string target; };
struct Validate { std::string target; };
struct Source { std::string target; };
struct Close { std::string target; };
}  // namespace document
using DocumentCommand =
    std::variant<document::List, document::Show, document::Validate, document::Source, document::Close>;

namespace page {
struct List { std::string document; };
struct Show { std::string document; Text page, block; bool html = false; };
struct Set {
  std::string document, page, name;
  std::vector<std::string> values;
  bool list = false, current = false;
};
struct Unset { std::string document, page, name; };
struct Link { std::string document; Path path; Text title, parent; };
struct Unlink { std::string document, page; };
struct Move { std::string document, page; Text to, under, before; };
}  // namespace page
using PageCommand =
    std::variant<page::List, page::Show, page::Set, page::Unset, page::Link, page::Unlink, page::Move>;

namespace folder {
struct Create { std::string document, title; Text parent; };
struct Rename { std::string document, folder; Text name, title; };
struct Move { std::string document, folder, to; };
struct Archive { std::string document, folder; };
struct Restore { std::string document, folder; };
struct Favorite { std::string document, folder; bool off = false; };
}  // namespace folder
using FolderCommand = std::variant<folder::Create, folder::Rename, folder::Move, folder::Archive,
                                   folder::Restore, folder::Favorite>;

namespace task {
struct List { std::string document; Text page; };
struct Check { std::string document, page; std::vector<std::string> keys; };
struct Uncheck { std::string document, page; std::vector<std::string> keys; };
}  // namespace task
using TaskCommand = std::variant<task::List, task::Check, task::Uncheck>;

namespace view {
struct Show { std::string document, page; Text block; };
}  // namespace view
using ViewCommand = std::variant<view::Show>;

struct Search {
  std::vector<std::string> query;
  Text session, scope;
  std::size_t limit = 10;
};

namespace review {
struct Open {
  std::string document;
  std::optional<Path> repo;
  Text branch, base, parent, title, thread, pr;
};
struct Show { std::string document, page; };
}  // namespace review
using ReviewCommand = std::variant<review::Open, review::Show>;

namespace comment {
using Text = std::optional<std::string>;
using Paths = std::vector<std::filesystem::path>;
using Texts = std::vector<std::string>;

struct List {
  Text session, document, page;
  bool include_resolved = false;
  Text for_name;
};

// The options `comment add` and `comment reply` share: where the message points, what
// it carries and whom it goes to. Each command reads them in its own order.
struct MessageOptions {
  Text diagram, block, quote, part;
  std::vector<Region> region;
  std::optional<TimeStretch> time;
  Text message;
  std::optional<std::filesystem::path> file;
  std::optional<LineRange> lines;
  std::optional<std::filesystem::path> root;
  std::optional<Side> side;
  Text commit;
  bool excerpt = false;
  Paths attach;
  std::optional<std::filesystem::path> refs;
  Text node, edge;
  std::optional<std::uint32_t> line;
  Texts to;
  Text reply_to;
  Texts suggest, embed;
  bool read_only = false;
  Texts progress;
  Text as_name;
  Author author = Author::Agent;
};

// `comment add`: several pages.
struct Add : MessageOptions {
  std::string document, body;
  Texts page;
};

// `comment reply`: the status options and a single page.
struct Reply : MessageOptions {
  std::string comment, body;
  bool working = false;
  Text waiting;
  std::optional<std::uint64_t> waiting_for;  // seconds
  Texts until;
  std::optional<std::uint64_t> within;  // seconds
  Text page, at;
};

struct Edit {
  std::string comment, body;
  Text reply;
  Author author = Author::Agent;
};
struct Title { std::string comment, title; };
struct Favorite { std::string comment; bool off = false; };
struct Context { std::string comment; Texts add, remove; };
struct Resolve { std::string comment; Text at; };
struct Reopen { std::string comment; Text at; };

namespace questions {
struct Close {
  std::string target;
  Text message, page, block;
  std::string reason;
};
}  // namespace questions
using QuestionsCommand = std::variant<questions::Close>;
}  // namespace comment
using CommentCommand = std::variant<comment::List, comment::Add, comment::Reply, comment::Edit, comment::Title,
                                    comment::Favorite, comment::Context, comment::Resolve, comment::Reopen,
                                    comment::QuestionsCommand>;

struct ExportArgs {
  Text document, session;
  std::optional<Path> out;
  bool include_resolved = false;
};

// Where the requests of `http` are: a `.http` file, a page, or a conversation and its message.
struct HttpTarget {
  std::string target;
  std::optional<std::string> second, third;
};
namespace http {
struct Send {
  HttpTarget target;
  std::vector<std::string> set, off;
  std::optional<std::string> env;
};
struct Run {
  HttpTarget target;
  std::optional<std::string> env;
};
struct Last {
  HttpTarget target;
};
}  // namespace http
using HttpCommand = std::variant<http::Send, http::Run, http::Last>;

struct WorkingArgs {
  Text document, note, page, session;
  bool done = false;
  Text as_name;
};

namespace watch {
struct List {
  std::optional<std::string> session;
  bool all = false;
  std::optional<std::string> as_name;
};
struct Remove {
  std::string id;
};
}  // namespace watch
using WatchCommand = std::variant<watch::List, watch::Remove>;
// The arguments on `watch` itself, which add a watch.
struct WatchAddArgs {
  std::optional<std::string> document, page, block, property, diagram, node;
  bool once = false;
  std::optional<std::string> as_name;
};
struct WatchArgs {
  std::optional<WatchCommand> command;
  WatchAddArgs add;
};

namespace queue {
struct Join { std::string name{}; std::optional<std::string> thread{}, session{}, as_name{}; };
struct Show { std::optional<std::string> name, session; };
struct Done { std::string name{}; std::optional<std::string> session{}, as_name{}; };
struct Back { std::string name{}; std::optional<std::string> session{}, as_name{}; };
struct Leave { std::string name{}; std::optional<std::string> session{}, as_name{}; };
}  // namespace queue
using QueueCommand = std::variant<queue::Join, queue::Show, queue::Done, queue::Back, queue::Leave>;

// The options `run` and `pipe` share.
struct ProgressRunArgs {
  std::optional<std::string> title;
  std::string format = "lines";
  std::optional<std::filesystem::path> junit;
  std::optional<std::string> thread, session, as_name;
};
namespace progress {
using Text = std::optional<std::string>;
struct Run {
  std::string id;
  ProgressRunArgs run;
  std::optional<std::size_t> step;
  std::vector<std::string> command;
};
struct Pipe {
  std::string id;
  ProgressRunArgs run;
  std::optional<std::size_t> step;
};
struct Start {
  std::string id;
  Text title;
  std::vector<std::string> steps;
  Text thread, session, as_name;
};
struct Step { std::string id; std::size_t step = 0; Text session, as_name; };
struct Done { std::string id; Text session, as_name; };
struct Fail { std::string id; Text message, session, as_name; };
struct Show { Text id, session, as_name; };
struct Log { std::string id; bool failed = false; std::optional<std::size_t> tail; Text session, as_name; };
}  // namespace progress
using ProgressCommand = std::variant<progress::Run, progress::Pipe, progress::Start, progress::Step,
                                     progress::Done, progress::Fail, progress::Show, progress::Log>;

namespace plugin {
struct List { Text book; };
struct New { Path dir; Text id, fence; };
}  // namespace plugin
using PluginCommand = std::variant<plugin::List, plugin::New>;

namespace figma {
struct Pull { std::string file; };
}  // namespace figma
using FigmaCommand = std::variant<figma::Pull>;

struct UiArgs {
  Text session, document;
  bool print = false;
};

struct Status {};
struct Formats {};

namespace clocks {
struct Advance { std::string duration; };
}  // namespace clocks
using ClockCommand = std::variant<clocks::Advance>;
struct ClockArgs {
  std::optional<ClockCommand> command;
};

struct Version {};

namespace server {
struct Run { std::optional<std::uint16_t> port; };
struct Stop {};
struct Status {};
}  // namespace server
using ServerCommand = std::variant<server::Run, server::Stop, server::Status>;

struct InstallSkillArgs {
  std::vector<SkillAgent> agent;
  bool print = false, force = false;
};

struct Completion {
  Shell shell = Shell::Bash;
};

// One alternative per top-level subcommand, in the order of the command tree.
using Command = std::variant<OpenArgs, ValidateArgs, RenderArgs, WaitArgs, AttachArgs, Detach, AgentCommand,
                             Hook, IntegrationCommand, TourCommand, ConfigCommand, SessionCommand, DocumentCommand,
                             PageCommand, FolderCommand, TaskCommand, ViewCommand, Search, ReviewCommand,
                             CommentCommand, ExportArgs, HttpCommand, WorkingArgs, WatchArgs, QueueCommand,
                             ProgressCommand, PluginCommand, FigmaCommand, UiArgs, Status, Formats, ClockArgs,
                             Version, ServerCommand, InstallSkillArgs, Completion>;

// The root record: the two root flags and the chosen command, absent when none was given.
struct Cli {
  bool skill = false;
  bool json = false;
  std::optional<Command> command;
};

// The name of the top-level subcommand a record belongs to, such as "page".
std::string_view command_name(const Command& command);

}  // namespace zenip::cli
