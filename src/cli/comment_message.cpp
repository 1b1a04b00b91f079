// `comment add` and `comment reply`: the two commands that write a message, with their
// anchor flags (where the message points), delivery options (who it is for and what rides
// along) and, for a reply, the status options; and their arms, which upload the
// attachments first and turn the anchor options into one anchor record, so a bad
// combination is refused before anything is sent.
#include "cli/arms.hpp"
#include "cli/composite.hpp"
#include "cli/conversions.hpp"
#include "cli/families.hpp"
#include "cli/matched_values.hpp"
#include "cli/request_params.hpp"
#include "client/absolute.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/shared/attachment.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/shared/reference.hpp"

namespace zenip::cli {
namespace {

// The shared definitions: the same id, form, rules and help text in both commands.

ArgDef file_option() {
  // `time` is not in this list because it requires `block`, which is refused next to `file`.
  // `quote` stays allowed, since with --file it narrows the lines. The conflict between `file` and
  // `message` is declared in message_option.
  return Arg::option("file")
      .kind(ValueKind::Path)
      .conflicts_with({"block", "node", "edge", "line", "diagram", "region", "part"})
      .help("A file of a project to point at instead of the book, absolute or relative to the directory you run "
            "zenip in. It opens in the peek panel next to the conversation");
}

// Each command passes its own help text, while the conflicts are the same for both. They matter
// because build_anchor makes one anchor from the first kind of target it finds, so two targets in
// one call could not both be honoured. `quote` stays combinable, as it narrows a message to its
// words.
ArgDef message_option(const char* help) {
  return Arg::option("message")
      .conflicts_with({"block", "node", "edge", "line", "diagram", "file", "region", "part", "time"})
      .help(help);
}

// `--lines` and what needs it: the lines of `--file`, their side, commit and excerpt.
std::vector<ArgDef> line_options() {
  // The requirements form a chain: `side`, `commit` and `excerpt` need `lines`, and `lines` needs
  // `file`, so `--excerpt` with --file alone is refused. `root` hangs on `file` directly, because
  // it says where the file belongs and makes sense without any lines.
  return {
      Arg::option("lines").kind(ValueKind::Lines).requires_args({"file"}).help(
          "With --file, the lines meant: `55` or `55-56`"),
      Arg::option("root").kind(ValueKind::Path).requires_args({"file"}).help(
          "With --file, the project the file belongs to, the folder an IDE opens. Without it zenip finds the "
          "project from the file"),
      Arg::option("side").choices<Side>().requires_args({"lines"}).help(
          "With --lines, in a branch review: `new` for lines after the change, `old` for lines the branch "
          "removed"),
      Arg::option("commit").requires_args({"lines"}).help(
          "With --lines, the commit the lines are of, read from git instead of the file as it is now. With "
          "`--side old`, the commit before the change"),
      Arg::flag("excerpt").requires_args({"lines"}).help(
          "With --lines, show the lines in the message as an excerpt of the code, the way the diff shows them, "
          "not only as a chip"),
  };
}

// The three exclude each other, so at most one of them reaches diagram_anchor. The conflict with
// `block` is declared on `block` in each command's own list. The help texts are parameters because
// starting a conversation and replying word them differently.
std::vector<ArgDef> element_options(const char* node_help, const char* edge_help, const char* line_help) {
  return {
      Arg::option("node").conflicts_with({"line", "edge"}).help(node_help),
      Arg::option("edge").conflicts_with({"line", "node"}).help(edge_help),
      Arg::option("line").kind(ValueKind::U32).conflicts_with({"node", "edge"}).help(line_help),
  };
}

// Repeating the flag with two files gives two paths, and upload_attachments sends one request for
// each, in the order given.
ArgDef attach_option(const char* help) { return Arg::option("attach").kind(ValueKind::Path).multiple().help(help); }

// Who the message is for and what rides along, after the anchor flags.
std::vector<ArgDef> delivery_options() {
  // read_delivery asks for these options by the same ids, so the two must change together. An id
  // can differ from what is typed: the subagent's name is typed as `--as`, read as `as_name` and
  // sent as `as`. `read_only` is one flag for the whole message, so it covers each window of
  // --embed.
  return {
      Arg::option("to").multiple().help("The agent it is for, by name. Repeatable. Without it the lead gets it"),
      Arg::option("reply_to").help("Whom the human's answer should go to, usually yourself"),
      Arg::option("suggest").multiple().help(
          "An answer the human sends with one click, for a message that ends with a closed question: \"Ja, "
          "einbauen\". Repeatable, at most four, each at most 60 characters"),
      Arg::option("embed").multiple().help(
          "A block of a page to show below the message, live, as a window that writes into the original: "
          "`arbeitspakete#merge`, by an id, a key or a heading's id. Repeatable. A key gets an id written above "
          "its block first"),
      Arg::flag("read_only").requires_args({"embed"}).help("The windows of --embed only read"),
      Arg::option("progress").multiple().help(
          "A run of `zenip progress` to show below the message, live: `e2e`. Repeatable. A run started without "
          "`--thread` belongs to the conversation whose newest message shows it"),
      Arg::option("as_name").long_name("as").help("Write as your subagent of this name, e.g. `explore`"),
      author_option(),
  };
}

// `more` comes in by value so that its definitions can be moved over one by one; the option
// functions return temporaries, which then need no copy. New entries go behind the existing ones,
// in their own order.
void append(std::vector<ArgDef>& args, std::vector<ArgDef> more) {
  for (ArgDef& arg : more) args.push_back(std::move(arg));
}

// A new conversation has no context to take a page from, so `block` and `diagram` require `page`
// here, which they do not in reply_args. `part`, `region` and `time` require `block` and through
// it a page as well: `--block intro --time 42` without `--page` is refused because of the block.
std::vector<ArgDef> add_args() {
  std::vector<ArgDef> args = {
      Arg::positional("document").required(),
      Arg::positional("body").required(),
      Arg::option("page").short_name('p').multiple().help(
          "A page of the book the conversation is about. Repeatable; the anchor flags point into the first"),
      Arg::option("diagram").requires_args({"page"}).help(
          "Diagram on that page the anchor points into, by its id: the file it was embedded from, or "
          "`mermaid-<title>` for a fence"),
      Arg::option("block").requires_args({"page"}).conflicts_with({"line", "edge", "node"}).help(
          "Anchor to a block of the page, by the key `page show` prints"),
      Arg::option("quote").help(
          "With --block, the words of the block the comment is about. With --file and --lines, the characters in "
          "those lines. With --message, the words of the message"),
      Arg::option("part").requires_args({"block"}).conflicts_with({"quote"}).help(
          "With --block, an element a plugin drew: a layer of a figma block, by the key `page show --block` lists "
          "under `plugin.parts`, or by its Figma node id, `12:345`. Of a view block: `group:<value>` for a column "
          "or a group, `page:<id>` for a card, line or row, which takes the page into the context, "
          "`column:<property>` in a table"),
      Arg::option("region").kind(ValueKind::Region).multiple().requires_args({"block"}).conflicts_with(
          {"quote", "part"}).help(
          "With --block on a picture, a numbered mark on it: `x,y` for a point, `x,y,w,h` for a frame, each a "
          "share of the picture from 0 to 1. Repeat it once per mark, in the order of their numbers; the text "
          "refers to them as [1], [2]"),
      Arg::option("time").kind(ValueKind::TimeStretch).requires_args({"block"}).conflicts_with({"region", "part"}).help(
          "With --block on an audio or a video, the moment meant, `42` or `1:05`, or a stretch, `40-48`. A click "
          "on the reference plays it"),
      message_option("A message of a conversation to point at instead of the book, by the id `comment list` "
                     "prints: `r12` for a reply, `c3` for the first message. --quote narrows it to its words"),
      file_option(),
  };
  append(args, line_options());
  args.push_back(attach_option("A file to send with the comment. Repeatable"));
  // Parsing takes only the path. The JSON behind it is read when the message is sent, by
  // read_refs.
  args.push_back(Arg::option("refs").kind(ValueKind::Path).help(
      "A JSON file with more references, a list of `{\"page\", \"anchor\", \"diagram\"?, \"n\"?}`, or "
      "`{\"file\", \"anchor\"?, \"root\"?}` for a file with a `source` anchor. They count on after the one the "
      "anchor flags give; places with the same `n` share a number"));
  // `line` is a source line of a diagram and ends in the diagram anchor. `lines`, from
  // line_options, are lines of a file and end in the file target. The ids differ by one letter, so
  // take care when renaming or searching.
  append(args, element_options("Anchor to a named element of the diagram, e.g. a class or a sequence participant",
                               "Anchor to a relation, given as `From..To`, or `From..To#2` for the second message "
                               "between the two",
                               "Anchor to a source line"));
  append(args, delivery_options());
  return args;
}

// A reply joins a conversation that may already have a page and a picture, so fewer options depend
// on each other than in add_args: `block` and `diagram` stand without `page`, and `region` stands
// without `block`. send_comment_reply has to deal with the combinations this allows. `page` is a
// single value here, not a list.
std::vector<ArgDef> reply_args() {
  std::vector<ArgDef> args = {
      Arg::positional("comment").required(),
      Arg::positional("body").required(),
      Arg::flag("working").help(
          "Acknowledge the thread: you took it on and are working on it. The human sees you at work on it until "
          "your next reply"),
      Arg::option("waiting").value_name("WHAT").help(
          "You end your turn to wait for something, a command in the background or a review: say what. The human "
          "sees you wait for it instead of stopped without an answer. Acknowledges like --working. An English "
          "phrase after \"<you> waits for\": `e2e tests`. With an anchor flag, the status line opens that place"),
      Arg::option("waiting_for").long_name("for").value_name("DURATION").kind(ValueKind::Duration)
          .requires_args({"waiting"}).help(
          "How long the wait should take, `15m`, `90s` or `1h`: the list of conversations calls it quiet only "
          "once that is long over"),
      Arg::option("until").value_name("CONDITION").multiple().help(
          "End your turn to wait for something zenip checks itself, and pushes you once it comes true: `queue "
          "merge`, `run e2e`, `pid 4711`, `main has <branch>`, `pr 212 merged|approved|checks`, `time 17:45` or "
          "`time 20m`, `answers <page> <block>`, `<page> <property>=<value>`, `reply <thread>`. Repeatable, the "
          "first that comes true ends the wait. Acknowledges like --working. Needs the flag `wait_conditions`"),
      Arg::option("within").value_name("DURATION").kind(ValueKind::Duration).requires_args({"until"}).help(
          "How long the wait for --until may take, `30m`: past it, with nothing come true, zenip asks you where "
          "you stand"),
      attach_option("A file to send with the reply, a screenshot or a log. Repeatable"),
      Arg::option("page").short_name('p').help(
          "The page the anchor flags point into. Without it, the first page of the conversation's context"),
      Arg::option("diagram").help("Diagram on that page the anchor points into"),
      Arg::option("block").conflicts_with({"line", "edge", "node"}).help(
          "Point at a block of the page, by the key `page show` prints"),
      Arg::option("quote").help(
          "With --block, the words of the block you mean. With --file and --lines, the characters in those lines. "
          "With --message, the words of the message"),
      Arg::option("part").requires_args({"block"}).conflicts_with({"quote"}).help(
          "With --block, an element a plugin drew, as with `comment add`"),
      Arg::option("region").kind(ValueKind::Region).multiple().help(
          "A mark on a picture, `x,y` or `x,y,w,h` as with `comment add`. With --block on that picture, without "
          "it on the picture the conversation points at. Repeatable, one reference per mark"),
      Arg::option("time").kind(ValueKind::TimeStretch).requires_args({"block"}).conflicts_with({"region", "part"}).help(
          "With --block on an audio or a video, the moment or the stretch meant, as with `comment add`"),
  };
  append(args, element_options("Point at a named element of the diagram", "Point at a relation, `From..To` or "
                               "`From..To#2`", "Point at a source line"));
  args.push_back(message_option("A message of a conversation to point at, by the id `comment list` prints: `r12` "
                                "for a reply, `c3` for the first message. --quote narrows it to its words"));
  // Hidden, yet still accepted: the value is read into `at` and passed on in the request
  // unchanged.
  args.push_back(Arg::option("at").value_name("MESSAGE").hidden().help(
      "Gone: a review's messages stand in its conversation. Point at the lines with --file and --lines instead"));
  args.push_back(file_option());
  append(args, line_options());
  args.push_back(Arg::option("refs").kind(ValueKind::Path).help(
      "A JSON file with more references, as with `comment add`"));
  append(args, delivery_options());
  return args;
}

// The fields both records have, read in the same way; each record reads them in its own order.
void read_block_anchor(Matches& m, comment::MessageOptions& r) {
  // `r` is the part that Add and Reply have in common, so one function fills either record. The
  // ids must match those in both add_args and reply_args. No choice between anchors is made here:
  // the values are only stored, and build_anchor decides later which of them counts.
  r.diagram = take_optional(m, "diagram");
  r.block = take_optional(m, "block");
  r.quote = take_optional(m, "quote");
  r.part = take_optional(m, "part");
  r.region = take_regions(m, "region");
  r.time = take_optional_time_stretch(m, "time");
}

// These values part ways later. checked_file_target hands `file`, `lines`, `root`, `side` and
// `commit` to file_target, while `excerpt` bypasses the anchor and goes into the request through
// put_message_fields.
void read_file_anchor(Matches& m, comment::MessageOptions& r) {
  r.file = take_optional_path(m, "file");
  r.lines = take_optional_line_range(m, "lines");
  r.root = take_optional_path(m, "root");
  r.side = take_optional_enum<Side>(m, "side");
  r.commit = take_optional(m, "commit");
  r.excerpt = take_flag(m, "excerpt");
}

// At most one of the three is set after parsing, since element_options lets each exclude the other
// two.
void read_element_anchor(Matches& m, comment::MessageOptions& r) {
  r.node = take_optional(m, "node");
  r.edge = take_optional(m, "edge");
  r.line = take_optional_u32(m, "line");
}

// `author` is read as a plain value and not as an optional. That relies on the default in
// author_option, which supplies a value when the flag is not typed.
void read_delivery(Matches& m, comment::MessageOptions& r) {
  r.to = take_list(m, "to");
  r.reply_to = take_optional(m, "reply_to");
  r.suggest = take_list(m, "suggest");
  r.embed = take_list(m, "embed");
  r.read_only = take_flag(m, "read_only");
  r.progress = take_list(m, "progress");
  r.as_name = take_optional(m, "as_name");
  r.author = take_enum<Author>(m, "author");
}

}  // namespace

// Removing the default would break read_delivery, which expects an author in the matches of both
// commands.
ArgDef author_option() {
  // The default is the word the author values give the agent, so it always passes the check.
  return Arg::option("author").choices<Author>().default_value(std::string(enum_name(Author::Agent)));
}

CommandDef comment_add_command() {
  return command("add",
                 "Start a conversation. Its context is the pages you name, or the whole book without any; the anchor "
                 "flags give the message reference [1]",
                 add_args());
}

CommandDef comment_reply_command() {
  return command("reply",
                 "Reply in a conversation. The anchor flags give the reply a reference, numbered on after those of "
                 "the conversation so far",
                 reply_args());
}

// Fills the record that send_comment_add works from. `page` is read here and not in a shared
// function because it is a list in Add and an optional in Reply. A new option needs its definition
// in add_args, a line here and, if it travels as a member of its own, its name in
// comment_add_keys.
comment::Add read_comment_add(Matches& m) {
  comment::Add add;
  add.document = take_text(m, "document");
  add.body = take_text(m, "body");
  add.page = take_list(m, "page");
  read_block_anchor(m, add);
  add.message = take_optional(m, "message");
  read_file_anchor(m, add);
  add.attach = take_paths(m, "attach");
  add.refs = take_optional_path(m, "refs");
  read_element_anchor(m, add);
  read_delivery(m, add);
  return add;
}

// Fills the record that both send_comment_reply and annotate_reply_answer use. The second looks at
// `working`, `waiting` and `until` after the request to tell whether the writer is still busy with
// the thread, so they have to stay in the record and not only in the request.
comment::Reply read_comment_reply(Matches& m) {
  comment::Reply reply;
  reply.comment = take_text(m, "comment");
  reply.body = take_text(m, "body");
  reply.working = take_flag(m, "working");
  reply.waiting = take_optional(m, "waiting");
  reply.waiting_for = take_optional_duration(m, "waiting_for");
  reply.until = take_list(m, "until");
  reply.within = take_optional_duration(m, "within");
  reply.attach = take_paths(m, "attach");
  reply.page = take_optional(m, "page");
  read_block_anchor(m, reply);
  read_element_anchor(m, reply);
  reply.message = take_optional(m, "message");
  reply.at = take_optional(m, "at");
  read_file_anchor(m, reply);
  reply.refs = take_optional_path(m, "refs");
  read_delivery(m, reply);
  return reply;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// How the anchor was decided: by `file`, `message` or `block`, or by the diagram options.
enum class AnchorFrom { file, message, block, diagram, none };

// As build_anchor returns it, `anchor` is empty exactly when `from` is `none`, and `file` is set
// exactly when `from` is `file`. send_comment_reply may fill an empty anchor afterwards and leaves
// `from` at `none`, so from then on `from` tells which options decided, not whether an anchor
// exists.
struct BuiltAnchor {
  std::optional<model::Anchor> anchor;
  AnchorFrom from = AnchorFrom::none;
  std::optional<FileTarget> file;
};

// Gathers the options that concern a file, lets file_target judge them together, and turns its
// error result into a thrown Error. Both send functions call it first, so a combination refused
// here stops the command before an attachment is uploaded. It runs without --file too, because
// build_anchor takes the quote for messages and blocks from its result.
FileTargetParts checked_file_target(const comment::MessageOptions& options) {
  FileOptions file;
  file.file = options.file;
  file.lines = options.lines;
  file.quote = options.quote;
  file.root = options.root;
  // file_target sees only that another target was named, not which one: `--block intro` and
  // `--message r12` both give true here.
  file.has_block_or_message = options.block.has_value() || options.message.has_value();
  file.side = options.side;
  file.commit = options.commit;
  auto parts = file_target(file);
  if (!parts) throw Error(parts.error());
  // `parts` is only a wrapper around the value, so the move takes the content out of it instead of
  // copying it.
  return std::move(*parts);
}

// `always_diagram`: `comment add` falls back to the diagram anchor (a `document` one
// without any option); `comment reply` only when `node`, `edge` or `line` is given.
BuiltAnchor build_anchor(const comment::MessageOptions& options, const FileTargetParts& parts, bool always_diagram) {
  BuiltAnchor built;
  // The order of the branches is the order of precedence: file, message, block, then the diagram
  // options. The first one that applies returns, so exactly one kind of anchor comes out.
  if (parts.target) {
    built.from = AnchorFrom::file;
    built.file = parts.target;
    if (parts.target->anchor) {
      built.anchor = *parts.target->anchor;
    } else {
      // The target has no anchor of its own, so a document anchor stands in. What it refers to is
      // then told by `built.file`, which put_message_fields copies into the request.
      built.anchor = model::AnchorDocument{};
    }
    return built;
  }
  if (options.message) {
    model::AnchorMessage message;
    message.comment = *options.message;
    // The quote comes from `parts`, the result of the check, and not from `options`, here as well
    // as in the block branch below.
    message.quote = parts.quote;
    built.anchor = std::move(message);
    built.from = AnchorFrom::message;
    return built;
  }
  if (options.block) {
    model::AnchorBlock block;
    block.block = *options.block;
    block.part = options.part;
    // The marks travel inside the block anchor. That is why send_comment_reply leaves its separate
    // `regions` member alone when `from` is `block`.
    block.regions = options.region;
    if (options.time) block.time = model::TimeSpan{options.time->start, options.time->end};
    block.quote = parts.quote;
    built.anchor = std::move(block);
    built.from = AnchorFrom::block;
    return built;
  }
  // For a reply, `--diagram` alone does not enter this branch: node, edge and line are empty, so
  // `from` stays `none` and the caller supplies the document anchor. With `always_diagram` the
  // branch is always entered, so `from` becomes `diagram` even when no anchor option was given.
  if (always_diagram || options.node || options.edge || options.line) {
    // The result has two layers. The outer one holds either an error, thrown below, or a value;
    // that value is itself optional, and when it is empty the document anchor takes its place.
    auto diagram = diagram_anchor(options.node, options.edge, options.line);
    if (!diagram) throw Error(diagram.error());
    built.anchor = diagram->value_or(model::AnchorDocument{});
    built.from = AnchorFrom::diagram;
  }
  return built;
}

// Sends one request per file, in order, and collects the ids under which the message then names
// the attachments. The request carries the path and not the content, so it has to be absolute: a
// relative path has meaning only in the directory this command runs in. Without paths nothing is
// sent and the list is empty.
std::vector<std::string> upload_attachments(client::ServerConnection& connection,
                                            const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> ids;
  for (const auto& path : paths) {
    json::value answer =
        client::send_request(connection, methods::attachment_add.name, request_params(methods::attachment_add, model::AttachParams{absolute_text(path)}));
    // Each step allows for an answer of another shape: `object` is null if the answer is no
    // object, and `id` is null if the member is absent. Only a string id is added to the list.
    const json::object* object = answer.if_object();
    const json::value* id = object != nullptr ? object->if_contains("id") : nullptr;
    if (id != nullptr && id->is_string()) ids.emplace_back(id->get_string());
  }
  return ids;
}

// The members a comment and a reply send alike: the file the place lies in, the
// excerpt, the writer, the addressees, suggestions, embeds and the name.
void put_message_fields(model::MessageFields& params, const BuiltAnchor& anchor, const comment::MessageOptions& message) {
  // `file` and `root` belong to a file anchor only; for the other kinds they stay as the record
  // was created.
  if (anchor.file) {
    params.file = anchor.file->file;
    params.root = anchor.file->root;
  }
  params.excerpt = message.excerpt;
  params.author = author_of(message.author);
  // The calling agent is looked up only for a message written as the agent, so one with `--author`
  // set to another value carries no agent from here.
  if (message.author == Author::Agent) params.agent = detected_caller();
  params.to = message.to;
  params.reply_to = message.reply_to;
  params.suggestions = message.suggest;
  // The single `read_only` flag is handed over with the whole list, so one message cannot mix
  // windows that write with windows that only read.
  params.embeds = embed_requests(message.embed, message.read_only);
  params.as = message.as_name;
}

// The members each request sends, in its order; the records' other members (the pages'
// own) stay out.
const std::vector<std::string_view> comment_add_keys = {
    "document", "body",   "page",  "pages", "refs",     "diagram",     "attachments", "anchor", "file",
    "root",     "excerpt", "author", "agent", "to",      "reply_to",    "suggestions", "embeds", "as"};
// A member that is filled in but not named in its list stays out of the request. The ten members
// that put_message_fields sets, `file` through `as`, therefore have to stand in both lists. The
// lists differ where the commands do: `pages` belongs to `comment add`, while the status members
// and `regions` belong to a reply.
const std::vector<std::string_view> comment_reply_keys = {
    "comment", "body",  "working", "waiting", "waiting_for", "until",       "within", "attachments",
    "page",    "diagram", "anchor", "at",      "regions",     "refs",        "file",   "root",
    "excerpt", "author", "agent",  "to",      "reply_to",    "suggestions", "embeds", "as"};

}  // namespace

// Checks the file options, fills the parameters, uploads the attachments for their ids and sends
// the one request that creates the conversation. The uploads must come before that request, since
// it names the attachments by the ids they return.
json::value send_comment_add(client::ServerConnection& connection, const comment::Add& add) {
  const comment::MessageOptions& options = add;
  FileTargetParts parts = checked_file_target(options);
  model::CommentAddParams params;
  // Progress runs have no member of their own in the request: they are worked into the body, so
  // the body sent can differ from the one typed.
  params.body = append_progress_blocks(add.body, add.progress);
  params.refs = read_refs(add.refs);
  params.attachments = upload_attachments(connection, add.attach);
  BuiltAnchor anchor = build_anchor(options, parts, true);
  params.document = add.document;
  // The first page stands alone because the anchor points into it, and the others follow in
  // `pages`. With `-p a -p b -p c`, `page` is a and `pages` is b, c. With one page `pages` stays
  // empty, and without any page both members are left unset.
  if (!add.page.empty()) params.page = add.page.front();
  if (add.page.size() > 1) params.pages.assign(add.page.begin() + 1, add.page.end());
  params.diagram = add.diagram;
  // The anchor can be dereferenced without a check because build_anchor was called with
  // `always_diagram` true, and then each of its paths sets one. Passing false here would make this
  // undefined for a comment without anchor options.
  params.anchor = *anchor.anchor;
  put_message_fields(params, anchor, add);
  return client::send_request(connection, methods::comment_add.name, record_members(comment_add_keys, params));
}

// Works like send_comment_add, with two differences: the anchor may be missing, and marks may come
// without a block. For `--region 0.5,0.5` alone, build_anchor returns no anchor, so the request
// has no `anchor` value and the mark goes into `regions`.
json::value send_comment_reply(client::ServerConnection& connection, const comment::Reply& reply) {
  const comment::MessageOptions& options = reply;
  FileTargetParts parts = checked_file_target(options);
  model::CommentReplyParams params;
  params.attachments = upload_attachments(connection, reply.attach);
  BuiltAnchor anchor = build_anchor(options, parts, false);
  // `--diagram` without node, edge or line means the diagram as a whole, so it gets a document
  // anchor here. `from` is not changed, so marks given along with it still go into `regions` by
  // the condition below.
  if (!anchor.anchor && reply.diagram) anchor.anchor = model::AnchorDocument{};
  // The regions ride apart only where the anchor does not carry them.
  if (anchor.from == AnchorFrom::diagram || anchor.from == AnchorFrom::none) params.regions = reply.region;
  params.body = append_progress_blocks(reply.body, reply.progress);
  params.refs = read_refs(reply.refs);
  params.comment = reply.comment;
  params.working = reply.working;
  params.waiting = reply.waiting;
  params.waiting_for = reply.waiting_for;
  params.until = reply.until;
  params.within = reply.within;
  params.page = reply.page;
  params.diagram = reply.diagram;
  // Handed over as an optional, unlike in send_comment_add: a reply that points at nothing has no
  // anchor.
  params.anchor = anchor.anchor;
  params.at = reply.at;
  put_message_fields(params, anchor, reply);
  return client::send_request(connection, methods::comment_reply.name, record_members(comment_reply_keys, params));
}

// Adds to the answer, in place, what the caller should know next: a hint that the thread may be
// resolved, and a warning when this very message was held back. The two are independent, so both
// can appear. An answer that is no object is left as it is.
void annotate_reply_answer(json::value& answer, const comment::Reply& reply) {
  json::object* object = answer.if_object();
  if (object == nullptr) return;
  const json::value* status = object->if_contains("status");
  const json::value* auto_resolve = object->if_contains("auto_resolve");
  // Both values are reduced to plain booleans before anything is written. Adding a member to the
  // object can move its storage, after which `status` and `auto_resolve` would point to the old
  // place.
  const bool open = status != nullptr && status->is_string() && status->get_string() == "open";
  const bool allowed = auto_resolve != nullptr && auto_resolve->is_bool() && auto_resolve->get_bool();
  // A reply with --working, --waiting or --until says that the work goes on, so advice to resolve
  // the thread would contradict it. One of the three is enough to leave the hint out.
  if (open && allowed && !reply.working && !reply.waiting && reply.until.empty()) {
    std::string hint =
        "The human allows you to resolve this thread once its task is done. If your answer completes what they "
        "asked, run `zenip comment resolve " +
        reply.comment + "`. If anything is still open, a question back, a partial change, leave it open.";
    // A hint already in the answer is kept and put first, with a space between: "A" becomes "A The
    // human allows...". Its text is copied into the new string before the member is overwritten. A
    // hint that is not a string is replaced.
    const json::value* old = object->if_contains("hint");
    if (old != nullptr && old->is_string()) hint = std::string(old->get_string()) + " " + hint;
    (*object)["hint"] = hint;
  }
  // The last entry of `replies` is taken as the message just sent, and its id is what the notices
  // are compared with. It stays empty if there is no list, the list is empty or the last entry has
  // no string id. The id is copied, so the writes below cannot affect it.
  std::optional<std::string> last_id;
  if (const json::value* replies = object->if_contains("replies"); replies && replies->is_array()) {
    const auto& list = replies->get_array();
    if (!list.empty() && list.back().is_object()) {
      if (const json::value* id = list.back().get_object().if_contains("id"); id && id->is_string()) {
        last_id = std::string(id->get_string());
      }
    }
  }
  // Looked up only now, after the hint may have been added, because that write could have made an
  // earlier pointer stale.
  const json::value* notices = object->if_contains("notices");
  if (notices == nullptr || !notices->is_array()) return;
  for (const auto& notice : notices->get_array()) {
    const json::object* entry = notice.if_object();
    if (entry == nullptr || text_of(entry->if_contains("kind")) != "withheld") continue;
    const json::value* message = entry->if_contains("message");
    std::optional<std::string> named;
    if (message != nullptr && message->is_string()) named = std::string(message->get_string());
    // Only a notice about the message just sent counts: with `last_id` r12, one that names r9 is
    // skipped. Two empty optionals compare equal, so a withheld notice that names no message
    // matches when no last id was found.
    if (named != last_id) continue;
    (*object)["delivered"] = false;
    (*object)["warning"] =
        "not delivered: agents went back and forth, waiting for the human. Write to no other agent in this "
        "thread until the human does.";
    // Leaving the loop here is necessary, not just quicker: the two members added above can move
    // the storage of the object, and `notices`, over which the loop runs, points into it.
    return;
  }
}

}  // namespace zenip::cli::arms
