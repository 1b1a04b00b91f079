// The arms of the `comment` family and of `export`: each sends one request (`comment
// add` and `comment reply` upload their attachments first), writes the answer's
// warnings to standard error and prints the answer. The anchor options become one
// anchor record here, so a bad combination is refused before anything is sent.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <variant>

#include "cli/arms.hpp"
#include "cli/composite.hpp"
#include "cli/conversions.hpp"
#include "cli/print.hpp"
#include "client/absolute.hpp"
#include "core/error.hpp"
#include "core/record.hpp"

namespace zenip::cli::arms {
namespace {

// Joins several lambdas into one callable for std::visit by inheriting their call operators; the
// `using` line puts them all into one overload set. No deduction guide is written, so
// `Visitor{...}` depends on C++20 deducing the template arguments of an aggregate.
template <class... Fns>
struct Visitor : Fns... {
  using Fns::operator()...;
};

std::string_view author_word(Author author) { return author == Author::User ? "user" : "agent"; }

// Accepts null, so the result of if_contains can be passed straight in. A missing member, a value
// of another type and an empty string all come back as "", and callers cannot tell them apart.
std::string text_of(const json::value* value) {
  return value != nullptr && value->is_string() ? std::string(value->get_string()) : std::string();
}

// The anchor options of a message, as both commands have them.
struct AnchorOptions {
  // The members are references into the Add or Reply record, so that record has to outlive this
  // struct. It is filled by position, and several neighbours share a type: `node` and `edge`, or
  // `block` and `part`, could be swapped in an initializer without a compile error. Keep the order
  // here and in send_add and send_reply the same.
  const std::optional<std::filesystem::path>& file;
  const std::optional<LineRange>& lines;
  const std::optional<std::string>& quote;
  const std::optional<std::filesystem::path>& root;
  const std::optional<std::string>& message;
  const std::optional<std::string>& block;
  const std::optional<std::string>& part;
  const std::vector<Region>& region;
  const std::optional<TimeStretch>& time;
  const std::optional<std::string>& node;
  const std::optional<std::string>& edge;
  const std::optional<std::uint32_t>& line;
  const std::optional<Side>& side;
  const std::optional<std::string>& commit;
};

// How the anchor was decided: by `file`, `message` or `block`, or by the diagram options.
enum class AnchorFrom { file, message, block, diagram, none };

struct BuiltAnchor {
  // build_anchor leaves this empty only when `from` is `none`. send_reply may fill it in
  // afterwards while `from` stays `none`, so test the optional itself, not `from`, before reading
  // it.
  std::optional<model::Anchor> anchor;
  AnchorFrom from = AnchorFrom::none;
  // Set only when a file decided the anchor; it is the source of the request's `file` and `root`.
  std::optional<FileTarget> file;
};

// Gathers the options that concern a file and lets file_target judge them. That function is told
// only that a block or a message was given, not which. Its error value is turned into an exception
// here, which lets both senders stop before they upload an attachment.
FileTargetParts checked_file_target(const AnchorOptions& options) {
  FileOptions file;
  file.file = options.file;
  file.lines = options.lines;
  file.quote = options.quote;
  file.root = options.root;
  file.has_block_or_message = options.block.has_value() || options.message.has_value();
  file.side = options.side;
  file.commit = options.commit;
  auto parts = file_target(file);
  if (!parts) throw Error(parts.error());
  // `parts` is a wrapper around the result and not the return type itself, so the explicit move is
  // what avoids a copy.
  return std::move(*parts);
}

// `always_diagram`: `comment add` falls back to the diagram anchor (a `document` one
// without any option); `comment reply` only when `node`, `edge` or `line` is given.
BuiltAnchor build_anchor(const AnchorOptions& options, const FileTargetParts& parts, bool always_diagram) {
  // The tests below run in a fixed order, file, message, block, diagram, and the first that holds
  // decides; later options are then not looked at. Moving a test changes which anchor a mixed
  // command line gets.
  BuiltAnchor built;
  if (parts.target) {
    built.from = AnchorFrom::file;
    built.file = parts.target;
    // A file target may come without a place inside the file. The anchor is then the plain
    // document one, and the file still travels in `built.file`.
    if (parts.target->anchor) {
      built.anchor = *parts.target->anchor;
    } else {
      built.anchor = model::AnchorDocument{};
    }
    return built;
  }
  if (options.message) {
    model::AnchorMessage message;
    message.comment = *options.message;
    // Taken from `parts`, as file_target returned it, and not straight from the options; the block
    // branch does the same.
    message.quote = parts.quote;
    built.anchor = std::move(message);
    built.from = AnchorFrom::message;
    return built;
  }
  if (options.block) {
    model::AnchorBlock block;
    block.block = *options.block;
    block.part = options.part;
    block.regions = options.region;
    if (options.time) block.time = model::TimeSpan{options.time->start, options.time->end};
    block.quote = parts.quote;
    built.anchor = std::move(block);
    built.from = AnchorFrom::block;
    return built;
  }
  // With `always_diagram` this branch is entered even when all three options are absent, which is
  // how `comment add` without any anchor option gets its document anchor. For a reply, one of the
  // three must be given.
  if (always_diagram || options.node || options.edge || options.line) {
    auto diagram = diagram_anchor(options.node, options.edge, options.line);
    // Two layers are unwrapped here: the outer one holds an error message or a result, and the
    // result is itself optional. An error is thrown, while an empty result becomes the document
    // anchor in the next statement.
    if (!diagram) throw Error(diagram.error());
    built.anchor = diagram->value_or(model::AnchorDocument{});
    built.from = AnchorFrom::diagram;
  }
  // For a reply without anchor options this returns an empty anchor with `none`; for `comment add`
  // one of the branches above has always set the anchor.
  return built;
}

// Sends one request per file, in command-line order, and collects the ids that the message will
// refer to. An exception from one of them leaves the loop at once, so the message itself is not
// sent.
json::array upload_attachments(client::ServerConnection& connection, const std::vector<std::filesystem::path>& paths) {
  json::array ids;
  for (const auto& path : paths) {
    json::object params;
    // The request carries the path and not the contents. A relative path would depend on the
    // working directory of whichever process opens it, so it is made absolute here.
    params["path"] = absolute_text(path);
    json::value answer = client::send_request(connection, "attachment.add", std::move(params));
    const json::object* object = answer.if_object();
    const json::value* id = object != nullptr ? object->if_contains("id") : nullptr;
    if (id != nullptr && id->is_string()) ids.emplace_back(id->get_string());
  }
  return ids;
}

json::array embed_records(const std::vector<std::string>& values, bool read_only) {
  json::array records;
  for (const auto& request : embed_requests(values, read_only)) {
    json::object record;
    record["page"] = request.page;
    // Left out when absent, unlike most optional members in these requests, which are sent as
    // null.
    if (request.block) record["block"] = *request.block;
    record["read_only"] = request.read_only;
    records.push_back(std::move(record));
  }
  return records;
}

// A message written as the user carries no agent identity; `agent` is then null.
json::value identity_for(Author author) { return author == Author::Agent ? caller() : json::value(nullptr); }

// Serves two members of the request: with `root` false it gives the file's path, with `root` true
// the path of its root. Both are null without a file target, and the root is also null when the
// target has none.
json::value path_or_null(const std::optional<FileTarget>& file, bool root) {
  if (!file) return nullptr;
  if (!root) return json::value(file->file.string());
  if (!file->root) return nullptr;
  return json::value(file->root->string());
}

// Warnings go out and are flushed before the answer is printed, so they come first when both
// streams end in the same terminal.
void print_answer(const json::value& answer) {
  print_answer_warnings(answer);
  print_json(answer);
}

// The members a comment and a reply send alike, in their order: the file the place
// lies in, the excerpt, the writer, the addressees, suggestions, embeds and the name.
template <typename Message>
void put_message_fields(json::object& params, const BuiltAnchor& anchor, const Message& message) {
  // A template because Add and Reply are unrelated types that merely use the same field names;
  // renaming one of those fields in just one record breaks the build here. `file` and `root` come
  // from the anchor and not from the message, so they are null unless a file decided it.
  params["file"] = path_or_null(anchor.file, false);
  params["root"] = path_or_null(anchor.file, true);
  params["excerpt"] = message.excerpt;
  params["author"] = author_word(message.author);
  params["agent"] = identity_for(message.author);
  params["to"] = strings(message.to);
  params["reply_to"] = text_or_null(message.reply_to);
  params["suggestions"] = strings(message.suggest);
  params["embeds"] = embed_records(message.embed, message.read_only);
  params["as"] = text_or_null(message.as_name);
}

json::value send_add(client::ServerConnection& connection, const comment::Add& add) {
  AnchorOptions options{add.file, add.lines,  add.quote, add.root,    add.message, add.block, add.part,
                        add.region, add.time, add.node,  add.edge, add.line,    add.side,  add.commit};
  // The file options are checked, the progress blocks appended and the refs file read before the
  // upload, so that an error in any of them leaves no attachment behind.
  FileTargetParts parts = checked_file_target(options);
  std::string body = append_progress_blocks(add.body, add.progress);
  json::array refs = read_refs_file(add.refs);
  json::array attachments = upload_attachments(connection, add.attach);
  BuiltAnchor anchor = build_anchor(options, parts, true);
  json::object params;
  params["document"] = add.document;
  params["body"] = body;
  // The page list is split: `a`, `b`, `c` is sent as page "a" and pages ["b", "c"]. Without a
  // page, `page` is null and `pages` an empty array.
  params["page"] = add.page.empty() ? json::value(nullptr) : json::value(add.page.front());
  json::array pages;
  // Starts at 1 because the first page has already been sent as `page`. For an empty list the
  // condition 1 < 0 fails at once, so nothing is read.
  for (std::size_t i = 1; i < add.page.size(); ++i) pages.emplace_back(add.page[i]);
  params["pages"] = std::move(pages);
  params["refs"] = std::move(refs);
  params["diagram"] = text_or_null(add.diagram);
  params["attachments"] = std::move(attachments);
  // Can be dereferenced without a test because build_anchor was called with `true` and then always
  // sets an anchor. With `false` this would need the check that send_reply makes.
  params["anchor"] = record::to_value(*anchor.anchor);
  put_message_fields(params, anchor, add);
  return client::send_request(connection, "comment.add", std::move(params));
}

// Only an absent value becomes null; an explicit 0 is sent as 0.
json::value seconds_or_null(const std::optional<std::uint64_t>& seconds) {
  return seconds ? json::value(*seconds) : json::value(nullptr);
}

json::value send_reply(client::ServerConnection& connection, const comment::Reply& reply) {
  AnchorOptions options{reply.file,   reply.lines, reply.quote, reply.root, reply.message,
                        reply.block,  reply.part,  reply.region, reply.time, reply.node,
                        reply.edge,   reply.line,  reply.side,  reply.commit};
  FileTargetParts parts = checked_file_target(options);
  json::array attachments = upload_attachments(connection, reply.attach);
  // `false` allows a reply to have no anchor at all, in which case the request says null.
  BuiltAnchor anchor = build_anchor(options, parts, false);
  // With `--diagram` alone the reply still needs an anchor, so it gets the document one. `from` is
  // left at `none` on purpose for the next test: regions given along with it are still sent apart.
  if (!anchor.anchor && reply.diagram) anchor.anchor = model::AnchorDocument{};
  // A block anchor already carries the regions inside it, so they must not be sent a second time.
  // For example, `--region` with `--block` ends up in the anchor and `regions` is []; `--region`
  // with `--diagram` alone fills `regions` instead.
  const bool regions_apart = anchor.from == AnchorFrom::diagram || anchor.from == AnchorFrom::none;
  json::array regions;
  if (regions_apart) {
    for (const auto& region : reply.region) regions.push_back(record::to_value(region));
  }
  std::string body = append_progress_blocks(reply.body, reply.progress);
  json::array refs = read_refs_file(reply.refs);
  json::object params;
  params["comment"] = reply.comment;
  params["body"] = body;
  params["working"] = reply.working;
  params["waiting"] = text_or_null(reply.waiting);
  params["waiting_for"] = seconds_or_null(reply.waiting_for);
  params["until"] = strings(reply.until);
  params["within"] = seconds_or_null(reply.within);
  params["attachments"] = std::move(attachments);
  params["page"] = text_or_null(reply.page);
  params["diagram"] = text_or_null(reply.diagram);
  // Tested first, unlike in send_add, because a reply may have no anchor here.
  params["anchor"] = anchor.anchor ? record::to_value(*anchor.anchor) : json::value(nullptr);
  params["at"] = text_or_null(reply.at);
  params["regions"] = std::move(regions);
  params["refs"] = std::move(refs);
  put_message_fields(params, anchor, reply);
  return client::send_request(connection, "comment.reply", std::move(params));
}

// Creates or replaces the file; fails "writing <path>: <the system's reason>".
void write_text_file(const std::filesystem::path& path, std::string_view text) {
  // Opened in binary mode so that the bytes land as they are, with no translation of line ends. If
  // the open fails, the next statement stops at the null test and does not call fwrite.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Saved before fclose, which may change errno itself.
  const int error = errno;
  // fwrite may only have filled a buffer; the data can reach the disk as late as this call. A full
  // disk can show up here first, so a failed close counts as a failed write.
  if (file != nullptr && std::fclose(file) != 0) written = false;
  // Falls back to EIO when errno was 0, so the message does not give success as the reason for a
  // failure.
  if (!written) throw Error("writing " + path.string() + ": " + std::strerror(error != 0 ? error : EIO));
}

// Starts a request with the member that names what it acts on. The key differs by method: edit,
// favorite and context use "comment", while title, resolve, reopen and the closing of questions
// use "target".
json::object keyed_text(std::string_view key, const std::string& value) {
  json::object params;
  params[key] = value;
  return params;
}

}  // namespace

// Reads two lists from the answer, `broken_links` and `questions_warnings`, and writes a line per
// entry. An answer that is not an object, or lacks either list, is no error and adds nothing. A
// link `a.md` with the problem `no such file` gives "warning: the link `a.md` leads nowhere: no
// such file." and the remark on where links count from.
void print_answer_warnings(const json::value& answer) {
  const json::object* object = answer.if_object();
  if (object == nullptr) return;
  std::string out;
  if (const json::value* links = object->if_contains("broken_links"); links && links->is_array()) {
    for (const auto& link : links->get_array()) {
      const json::object* entry = link.if_object();
      std::string target = entry ? text_of(entry->if_contains("link")) : "";
      std::string problem = entry ? text_of(entry->if_contains("problem")) : "";
      out += "warning: the link `" + target + "` leads nowhere: " + problem +
             ". Links in messages count from the book's folder.\n";
    }
  }
  if (const json::value* warnings = object->if_contains("questions_warnings"); warnings && warnings->is_array()) {
    for (const auto& warning : warnings->get_array()) {
      // Entries of another type are passed over without a line.
      if (warning.is_string()) out += "warning: " + std::string(warning.get_string()) + "\n";
    }
  }
  // The lines are collected first and written in one call, then flushed, so they are out before
  // the caller prints the answer.
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

// Adds to the answer what the writer of the reply should know: a hint that the thread may be
// resolved, and a warning when the reply was held back. The two parts are independent, and one
// answer can get both. Other members of the answer stay as they were.
void annotate_reply_answer(json::value& answer, const comment::Reply& reply) {
  json::object* object = answer.if_object();
  if (object == nullptr) return;
  const json::value* status = object->if_contains("status");
  const json::value* auto_resolve = object->if_contains("auto_resolve");
  // A missing or wrongly typed member counts as false here and in the next test, so the hint
  // appears only when the answer clearly allows it.
  const bool open = status != nullptr && status->is_string() && status->get_string() == "open";
  const bool allowed = auto_resolve != nullptr && auto_resolve->is_bool() && auto_resolve->get_bool();
  // The hint is held back when the reply itself says that work goes on. With status "open" and
  // auto_resolve true, a plain reply gets the hint, while one with `--working`, `--waiting` or any
  // `--until` does not.
  if (open && allowed && !reply.working && !reply.waiting && reply.until.empty()) {
    std::string hint =
        "The human allows you to resolve this thread once its task is done. If your answer completes what they "
        "asked, run `zenip comment resolve " +
        reply.comment + "`. If anything is still open, a question back, a partial change, leave it open.";
    const json::value* old = object->if_contains("hint");
    // A hint already in the answer is kept and put in front, with one space between.
    if (old != nullptr && old->is_string()) hint = std::string(old->get_string()) + " " + hint;
    (*object)["hint"] = hint;
  }
  // The last entry of `replies` is taken to be the reply just sent. The id stays empty if the list
  // is missing or empty, or if that entry has no string id.
  std::optional<std::string> last_id;
  if (const json::value* replies = object->if_contains("replies"); replies && replies->is_array()) {
    const auto& list = replies->get_array();
    if (!list.empty() && list.back().is_object()) {
      if (const json::value* id = list.back().get_object().if_contains("id"); id && id->is_string()) {
        last_id = std::string(id->get_string());
      }
    }
  }
  const json::value* notices = object->if_contains("notices");
  if (notices == nullptr || !notices->is_array()) return;
  for (const auto& notice : notices->get_array()) {
    const json::object* entry = notice.if_object();
    // Only a notice of the kind "withheld" matters; text_of makes a missing kind "", which also
    // fails the test.
    if (entry == nullptr || text_of(entry->if_contains("kind")) != "withheld") continue;
    const json::value* message = entry->if_contains("message");
    std::optional<std::string> named;
    if (message != nullptr && message->is_string()) named = std::string(message->get_string());
    // Compares two optionals, so two empty ones are equal: a notice that names no message matches
    // when no reply id was found. With the last id `r12`, a notice for `r11` or one without a
    // message is skipped.
    if (named != last_id) continue;
    (*object)["delivered"] = false;
    (*object)["warning"] =
        "not delivered: agents went back and forth, waiting for the human. Write to no other agent in this "
        "thread until the human does.";
    // One match is enough; a further one would write the same two members again.
    return;
  }
}

// The views point to string literals, which live as long as the program, so the result may be
// kept. The names have to agree with the parameters comment_params builds for the same
// alternative, since run_comment sends the two together.
std::string_view comment_method(const CommentCommand& command) {
  return std::visit(Visitor{[](const comment::List&) { return "comment.list"; },
                            [](const comment::Add&) { return "comment.add"; },
                            [](const comment::Reply&) { return "comment.reply"; },
                            [](const comment::Edit&) { return "comment.edit"; },
                            [](const comment::Title&) { return "comment.title"; },
                            [](const comment::Favorite&) { return "comment.favorite"; },
                            [](const comment::Context&) { return "comment.context"; },
                            [](const comment::Resolve&) { return "comment.resolve"; },
                            [](const comment::Reopen&) { return "comment.reopen"; },
                            [](const comment::QuestionsCommand&) { return "questions.close"; }},
                    command);
}

json::value comment_params(const CommentCommand& command) {
  return std::visit(
      Visitor{[](const comment::List& list) -> json::value {
                // Options that were not given still get their member, through text_or_null.
                // `for_name` goes out under the key "for", which is free to use as a string.
                json::object params;
                params["session"] = text_or_null(list.session);
                params["document"] = text_or_null(list.document);
                params["page"] = text_or_null(list.page);
                params["include_resolved"] = list.include_resolved;
                params["for"] = text_or_null(list.for_name);
                return params;
              },
              [](const comment::Edit& edit) -> json::value {
                json::object params = keyed_text("comment", edit.comment);
                params["reply"] = text_or_null(edit.reply);
                params["body"] = edit.body;
                // Only the word for the writer is sent; an edit carries no `agent` member, unlike
                // a new comment or reply.
                params["author"] = author_word(edit.author);
                return params;
              },
              [](const comment::Title& title) -> json::value {
                json::object params = keyed_text("target", title.comment);
                params["title"] = title.title;
                return params;
              },
              [](const comment::Favorite& favorite) -> json::value {
                json::object params = keyed_text("comment", favorite.comment);
                params["favorite"] = !favorite.off;
                return params;
              },
              [](const comment::Context& context) -> json::value {
                json::object params = keyed_text("comment", context.comment);
                params["add"] = strings(context.add);
                params["remove"] = strings(context.remove);
                return params;
              },
              [](const comment::Resolve& resolve) -> json::value {
                json::object params = keyed_text("target", resolve.comment);
                params["at"] = text_or_null(resolve.at);
                return params;
              },
              [](const comment::Reopen& reopen) -> json::value {
                json::object params = keyed_text("target", reopen.comment);
                params["at"] = text_or_null(reopen.at);
                return params;
              },
              [](const comment::QuestionsCommand& questions) -> json::value {
                const auto& close = std::get<comment::questions::Close>(questions);
                // Checked while the parameters are built, so the refusal comes before send_request
                // is called.
                if (close.page && close.message) throw Error("a page holds no messages; name the block with --block");
                json::object params = keyed_text("target", close.target);
                params["message"] = text_or_null(close.message);
                params["page"] = text_or_null(close.page);
                params["block"] = text_or_null(close.block);
                params["reason"] = close.reason;
                return params;
              },
              [](const auto&) -> json::value { throw Error("`comment add` and `comment reply` build their own"); }},
      command);
}

// Leaves out `args.out`: where the text goes is settled in run_export and is not part of the
// request.
json::object export_params(const ExportArgs& args) {
  json::object params;
  params["document"] = text_or_null(args.document);
  params["session"] = text_or_null(args.session);
  params["include_resolved"] = args.include_resolved;
  return params;
}

void run_comment(client::ServerConnection& connection, const CommentCommand& command) {
  if (const auto* add = std::get_if<comment::Add>(&command)) return print_answer(send_add(connection, *add));
  if (const auto* reply = std::get_if<comment::Reply>(&command)) {
    // Kept in a variable because annotate_reply_answer changes it before it is printed.
    json::value answer = send_reply(connection, *reply);
    annotate_reply_answer(answer, *reply);
    return print_answer(answer);
  }
  print_answer(client::send_request(connection, comment_method(command), comment_params(command)));
}

// Has two kinds of output. Without `--out` the Markdown itself goes to standard output, with no
// JSON around it, so it can be piped on. With `--out` it goes to the file, and standard output
// gets a small JSON summary instead.
void run_export(client::ServerConnection& connection, const ExportArgs& args) {
  json::value answer = client::send_request(connection, "comment.export", export_params(args));
  const json::object* object = answer.if_object();
  std::string markdown = object != nullptr ? text_of(object->if_contains("markdown")) : "";
  if (!args.out) {
    // Written by length and without an added newline, so the output is exactly the text received.
    std::fwrite(markdown.data(), 1, markdown.size(), stdout);
    std::fflush(stdout);
    return;
  }
  // Comes before the summary on purpose: it throws on failure, so a printed path means the file
  // was written.
  write_text_file(*args.out, markdown);
  json::object summary;
  summary["path"] = absolute_text(*args.out);
  const json::value* threads = object != nullptr ? object->if_contains("threads") : nullptr;
  // Copied from the answer as it is, whatever its type; null stands for an answer without the
  // member.
  summary["threads"] = threads != nullptr ? *threads : json::value(nullptr);
  print_json(summary);
}

}  // namespace zenip::cli::arms
