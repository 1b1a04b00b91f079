/*
 * Holds one parsed command line as plain data, with no methods and no checks. A family's
 * subcommands are separate structs, and a `std::variant` over them records which one was given, so
 * the type of the alternative takes the place of a command name. For `comment`,
 * parse_comment_command fills one record and returns it as a CommentCommand; run_comment then
 * picks the alternative and turns its fields into a request. `watch` differs, since it can also
 * run without a subcommand, and WatchArgs keeps both forms side by side. Rules between fields,
 * such as options that exclude each other, are enforced where the request is built.
 */
#pragma once
// The records of the families `integration`, `comment`, `http`, `watch`, `queue` and
// `progress`, in the manner of commands.hpp: fields in the order of their arguments,
// optional fields absent when not given, lists in command-line order, flags false unless
// given.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/time_stretch.hpp"
#include "cli/values.hpp"

namespace zenip::cli {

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
// Has no fields because being the chosen alternative of the variant says all there is to say.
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

namespace comment {
using Text = std::optional<std::string>;
using Paths = std::vector<std::filesystem::path>;
using Texts = std::vector<std::string>;

struct List {
  Text session, document, page;
  bool include_resolved = false;
  // Holds the value of `--for`; `for` is a C++ keyword and cannot name a field.
  Text for_name;
};

// `comment add`: the fields in the order of its arguments.
struct Add {
  std::string document, body;
  // Order matters: the first page is sent apart from the ones after it.
  Texts page;
  // `part` is read only for a block anchor, together with `region` and `time`.
  Text diagram, block, quote, part;
  std::vector<Region> region;
  std::optional<TimeStretch> time;
  Text message;
  std::optional<std::filesystem::path> file;
  // Belongs to `file`, while `line` further down goes with `node` and `edge` into a diagram
  // anchor.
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
  // One flag for the whole `embed` list, not one per entry.
  bool read_only = false;
  Texts progress;
  Text as_name;
  // Decides more than a label: the caller's identity is sent only for Agent.
  Author author = Author::Agent;
};

// `comment reply`: its own order, with the status options first and a single page.
struct Reply {
  std::string comment, body;
  // `working`, `waiting` and `until` each keep annotate_reply_answer from suggesting that the
  // thread be resolved.
  bool working = false;
  Text waiting;
  std::optional<std::uint64_t> waiting_for;  // seconds
  Texts until;
  std::optional<std::uint64_t> within;  // seconds
  Paths attach;
  // Given without any anchor option, `diagram` alone still makes send_reply set a document anchor.
  Text page, diagram, block, quote, part;
  std::vector<Region> region;
  std::optional<TimeStretch> time;
  Text node, edge;
  std::optional<std::uint32_t> line;
  Text message, at;
  std::optional<std::filesystem::path> file;
  std::optional<LineRange> lines;
  std::optional<std::filesystem::path> root;
  std::optional<Side> side;
  Text commit;
  bool excerpt = false;
  std::optional<std::filesystem::path> refs;
  Texts to;
  Text reply_to;
  Texts suggest, embed;
  bool read_only = false;
  Texts progress;
  Text as_name;
  Author author = Author::Agent;
};

struct Edit {
  std::string comment, body;
  // Absent means the text of the conversation's own comment changes, not that of a reply.
  Text reply;
  Author author = Author::Agent;
};
struct Title { std::string comment, title; };
// `off` is the reverse of what is sent: the request carries `favorite`, which is true when `off`
// is false.
struct Favorite { std::string comment; bool off = false; };
struct Context { std::string comment; Texts add, remove; };
struct Resolve { std::string comment; Text at; };
struct Reopen { std::string comment; Text at; };

namespace questions {
// `page` changes the meaning of `target` from a conversation to a document. It excludes `message`,
// a rule comment_params checks, so a parsed record can still hold both.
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

namespace watch {
// Shares its name with records of other families; the inner namespace keeps them apart, so
// visitors must write `watch::List`.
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
  // Empty when no subcommand was given; `add` then holds the request. `add` exists in either case,
  // so test `command` first.
  std::optional<WatchCommand> command;
  WatchAddArgs add;
};

namespace queue {
struct Join { std::string name; std::optional<std::string> thread, session, as_name; };
struct Show { std::optional<std::string> name, session; };
struct Done { std::string name; std::optional<std::string> session, as_name; };
struct Back { std::string name; std::optional<std::string> session, as_name; };
struct Leave { std::string name; std::optional<std::string> session, as_name; };
}  // namespace queue
using QueueCommand = std::variant<queue::Join, queue::Show, queue::Done, queue::Back, queue::Leave>;

// The options `run` and `pipe` share.
struct ProgressRunArgs {
  std::optional<std::string> title;
  // Not optional, so a reader finds "lines" here rather than an absent value.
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
  // One element per word, so an argument with a space in it stays a single element.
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
// The 0 is just a starting value: this `step` cannot be absent, whereas Run and Pipe can tell "no
// step" from step 0.
struct Step { std::string id; std::size_t step = 0; Text session, as_name; };
struct Done { std::string id; Text session, as_name; };
struct Fail { std::string id; Text message, session, as_name; };
struct Show { Text id, session, as_name; };
// `tail` keeps "not given" apart from an explicit 0.
struct Log { std::string id; bool failed = false; std::optional<std::size_t> tail; Text session, as_name; };
}  // namespace progress
using ProgressCommand = std::variant<progress::Run, progress::Pipe, progress::Start, progress::Step,
                                     progress::Done, progress::Fail, progress::Show, progress::Log>;

}  // namespace zenip::cli
