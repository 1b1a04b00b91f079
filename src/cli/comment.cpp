// `comment`: conversations on a book. The root creates the command and sets its about text;
// this file gives it its subcommands and reads them back. `add` and `reply` live in
// comment_message.cpp.
#include <cstdio>
#include <variant>

#include "cli/arms.hpp"
#include "cli/compact_answers.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "cli/request_params.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/questions/question_params.hpp"

namespace zenip::cli {
namespace {

// Shared so that the subcommands built here on one conversation register it under the same key,
// "comment", which parse_comment_command passes to take_text.
ArgDef comment_arg() { return Arg::positional("comment").required(); }

// The first string of each argument is the key parse_comment_command looks it up by, so renaming
// one here means renaming it there. `for_name` shows that key and option can differ: the user
// types `--for`, the code reads "for_name".
CommandDef list_command() {
  return command("list", "List comments",
                 {
                     Arg::option("session").short_name('s'),
                     Arg::option("document").short_name('d'),
                     Arg::option("page").short_name('p').help(
                         "Only the conversations with this page of a book in their context"),
                     Arg::flag("include_resolved"),
                     Arg::option("for_name").long_name("for").help(
                         "Only the threads meant for this agent: a message names it, it joined from there, or, for "
                         "the lead, nobody else is named"),
                 });
}

// `body` is required but `--reply` is not: `comment edit c463 "text"` changes the comment itself,
// and with `--reply r12` the same text goes to that reply.
CommandDef edit_command() {
  return command("edit",
                 "Change the text of a message you already sent, to fix it in place: the comment itself, or one of "
                 "its replies with `--reply`. Markdown, links and all, renders the same as in a new message",
                 {
                     comment_arg(),
                     Arg::positional("body").required(),
                     Arg::option("reply").help("The reply to change, e.g. `r12`, as `comment list` shows it"),
                     author_option(),
                 });
}

// The definition lets `--page` and the positional `message` appear together, because `target` is
// required in both forms and only its meaning changes. comment_params refuses the pair later,
// before a request goes out.
CommandDef questions_command() {
  CommandDef close = command(
      "close",
      "Close a questions block that has no answers and needs none any more: you replaced it with a new one, or the "
      "questions settled otherwise. The thread stops waiting for the answers; the human sees the block greyed with "
      "your reason and can still answer it. Without `--block` every open block of the message or page closes",
      {
          Arg::positional("target").required().help("The conversation, e.g. `c463`, or with `--page` the document"),
          Arg::positional("message").help(
              "The message that holds the block, e.g. `r1944`. Without it the conversation's first message"),
          Arg::option("page").short_name('p').help("The page that holds the block; the target is then its document"),
          Arg::option("block").help(
              "The block: its `id`, its number in the message from 1, or on a page the key `page show` prints"),
          Arg::option("reason").required().help("Why it closes, shown to the human at the block"),
      });
  // Wraps the single command in a family of its own, which makes the full form `comment questions
  // close` and is why reading it back takes a second take_subcommand.
  return family("questions", "Questions blocks you wrote into a message or a page", {close});
}

// Reads the second level of the command line. For `comment questions close c463 --reason moot`,
// the caller has already taken `questions`; the matches passed in are those of `questions`, and
// the name found here is `close`.
comment::QuestionsCommand read_questions(Matches& matches) {
  Matches m = take_subcommand(matches);
  // Nothing below checks the name again, so the fields are read on the understanding that this
  // call does not return for a foreign name.
  if (m.name != "close") unknown_subcommand(m.name);
  comment::questions::Close close;
  // `target` and `reason` are declared required and are read as plain text. The three between them
  // are optional and stay empty when not given, which comment_params relies on to tell the two
  // forms apart.
  close.target = take_text(m, "target");
  close.message = take_optional(m, "message");
  close.page = take_optional(m, "page");
  close.block = take_optional(m, "block");
  close.reason = take_text(m, "reason");
  return close;
}

}  // namespace

// Takes the command by value, fills it and hands it back, so the about text set by the root is
// kept. The subcommand list is assigned as a whole, which drops any subcommands added earlier.
CommandDef augment_comment_subcommands(CommandDef comment) {
  // Each name in this list needs its branch in parse_comment_command. A command that is listed
  // here but has no branch there would be accepted on the command line and then end in
  // unknown_subcommand.
  comment.subcommands = {
      list_command(),
      comment_add_command(),
      comment_reply_command(),
      edit_command(),
      command("title",
              "Name a conversation, listed by its title: set one after your first answer, a few words that say what "
              "it is about. An empty title takes it away again",
              {comment_arg(), Arg::positional("title").required()}),
      command("favorite",
              "Put a conversation under Favorites of its book, with `--off` take it out. It stays there when it is "
              "resolved",
              {comment_arg(), Arg::flag("off")}),
      command("context", "Change the pages a conversation is about",
              {
                  comment_arg(),
                  Arg::option("add").multiple().help("A page to take into the context. Repeatable"),
                  Arg::option("remove").multiple().help("A page to take out. Repeatable"),
              }),
      command("resolve", "Mark a comment as handled",
              {comment_arg(), Arg::option("at").hidden().help("Gone: a review's places are not resolved one by one")}),
      command("reopen", "Reopen a resolved comment", {comment_arg(), Arg::option("at").hidden()}),
      questions_command(),
  };
  return comment;
}

// Takes the subcommand's own matches, then compares its name branch by branch. Each branch fills
// one record, and the return wraps it in the variant, so from here on the name is no longer
// needed: comment_method derives the request's method from the alternative.
CommentCommand parse_comment_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") {
    comment::List list;
    list.session = take_optional(m, "session");
    list.document = take_optional(m, "document");
    list.page = take_optional(m, "page");
    list.include_resolved = take_flag(m, "include_resolved");
    list.for_name = take_optional(m, "for_name");
    return list;
  }
  // The readers get `m`, the matches of the subcommand, and not `matches`, which belongs to
  // `comment` itself.
  if (m.name == "add") return read_comment_add(m);
  if (m.name == "reply") return read_comment_reply(m);
  if (m.name == "edit") {
    comment::Edit edit;
    edit.comment = take_text(m, "comment");
    edit.body = take_text(m, "body");
    edit.reply = take_optional(m, "reply");
    edit.author = take_enum<Author>(m, "author");
    return edit;
  }
  if (m.name == "title") {
    comment::Title title;
    title.comment = take_text(m, "comment");
    // An empty title is passed on as it is, since it is the way to take a title away; treating it
    // as missing would remove that use.
    title.title = take_text(m, "title");
    return title;
  }
  if (m.name == "favorite") {
    comment::Favorite favorite;
    favorite.comment = take_text(m, "comment");
    favorite.off = take_flag(m, "off");
    return favorite;
  }
  if (m.name == "context") {
    comment::Context context;
    context.comment = take_text(m, "comment");
    // Both lists can be filled by one command: `context c463 --add a --add b --remove c` gives add
    // [a, b] and remove [c].
    context.add = take_list(m, "add");
    context.remove = take_list(m, "remove");
    return context;
  }
  if (m.name == "resolve") {
    comment::Resolve resolve;
    resolve.comment = take_text(m, "comment");
    // Although hidden from the help, `--at` is still read and sent along, so it must stay in the
    // record as long as the option is defined.
    resolve.at = take_optional(m, "at");
    return resolve;
  }
  if (m.name == "reopen") {
    comment::Reopen reopen;
    reopen.comment = take_text(m, "comment");
    reopen.at = take_optional(m, "at");
    return reopen;
  }
  // Returns a variant that becomes one alternative of the outer variant, so a visitor of
  // CommentCommand sees QuestionsCommand and has to unwrap Close itself.
  if (m.name == "questions") return read_questions(m);
  // The function ends here without a return value, so unknown_subcommand must never come back;
  // running off the end would be undefined behaviour.
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// The last step of every path through run_comment. Warnings are handled before the answer is
// printed.
void print_answer(const json::value& answer) {
  warn_from_answer(answer);
  print_json(answer);
}

}  // namespace

// There is one lambda per alternative and no generic one, so a new alternative in CommentCommand
// does not compile until its method is named here. comment_params is less strict, because its
// generic lambda accepts any type.
std::string_view comment_method(const CommentCommand& command) {
  return std::visit(Overload{[](const comment::List&) { return methods::comment_list.name; },
                            [](const comment::Add&) { return methods::comment_add.name; },
                            [](const comment::Reply&) { return methods::comment_reply.name; },
                            [](const comment::Edit&) { return methods::comment_edit.name; },
                            [](const comment::Title&) { return methods::comment_title.name; },
                            [](const comment::Favorite&) { return methods::comment_favorite.name; },
                            [](const comment::Context&) { return methods::comment_context.name; },
                            [](const comment::Resolve&) { return methods::comment_resolve.name; },
                            [](const comment::Reopen&) { return methods::comment_reopen.name; },
                            [](const comment::QuestionsCommand&) { return methods::questions_close.name; }},
                    command);
}

// Builds the parameters of the subcommands that need nothing but their record. Add and Reply fall
// through to the generic lambda and throw, so a caller has to deal with them first, as run_comment
// does. A new alternative without a lambda of its own would land there too, and be noticed only at
// run time.
json::value comment_params(const CommentCommand& command) {
  return std::visit(
      Overload{[](const comment::List& list) -> json::value {
                 // Designated initializers have to follow the order in which the model declares
                 // its fields, so reordering them there breaks this call at compile time.
                 // `for_name` becomes `for_agent`.
                 return request_params(methods::comment_list, model::CommentListParams{.session = list.session,
                                                                  .document = list.document,
                                                                  .page = list.page,
                                                                  .include_resolved = list.include_resolved,
                                                                  .for_agent = list.for_name});
               },
               [](const comment::Edit& edit) -> json::value {
                 return request_params(methods::comment_edit, model::CommentEditParams{
                     .comment = edit.comment, .reply = edit.reply, .body = edit.body, .author = author_of(edit.author)});
               },
               [](const comment::Title& title) -> json::value {
                 return request_params(methods::comment_title, model::CommentTitleParams{.target = title.comment, .title = title.title});
               },
               [](const comment::Favorite& favorite) -> json::value {
                 // Turns the flag round: a plain `favorite c463` sends true, and `favorite c463
                 // --off` sends false.
                 return request_params(methods::comment_favorite, model::FavoriteParams{.comment = favorite.comment, .favorite = !favorite.off});
               },
               [](const comment::Context& context) -> json::value {
                 return record::to_value(
                     model::CommentContextParams{.comment = context.comment, .add = context.add, .remove = context.remove});
               },
               [](const comment::Resolve& resolve) -> json::value {
                 return request_params(methods::comment_resolve, model::ResolveParams{.target = resolve.comment, .at = resolve.at});
               },
               [](const comment::Reopen& reopen) -> json::value {
                 // The same parameter type as for resolve; only the method name tells the two
                 // requests apart.
                 return request_params(methods::comment_reopen, model::ResolveParams{.target = reopen.comment, .at = reopen.at});
               },
               [](const comment::QuestionsCommand& questions) -> json::value {
                 // Cannot fail while Close is the single alternative of QuestionsCommand. With a
                 // second one, std::get would throw std::bad_variant_access for it, and this would
                 // need a visit of its own.
                 const auto& close = std::get<comment::questions::Close>(questions);
                 // Tests whether the options were given, not what they hold, so an empty string
                 // counts as given. `close c463 r1944 --page intro` stops here.
                 if (close.page && close.message) throw Error("a page holds no messages; name the block with --block");
                 return record::to_value(model::QuestionsCloseParams{.target = close.target,
                                                                     .message = close.message,
                                                                     .page = close.page,
                                                                     .block = close.block,
                                                                     .reason = close.reason});
               },
               [](const auto&) -> json::value { throw Error("`comment add` and `comment reply` build their own"); }},
      command);
}

// Add and Reply are taken out first because comment_params throws for them. get_if yields null for
// any other alternative, so at most one of the two branches runs.
void run_comment(client::ServerConnection& connection, const CommentCommand& command) {
  if (const auto* add = std::get_if<comment::Add>(&command)) return print_answer(send_comment_add(connection, *add));
  if (const auto* reply = std::get_if<comment::Reply>(&command)) {
    json::value answer = send_comment_reply(connection, *reply);
    // Edits the answer in place, so it has to come before the printing, or the hint and the
    // delivery warning would not be shown.
    annotate_reply_answer(answer, *reply);
    return print_answer(answer);
  }
  // The parameters are an argument of send_request and so are built before it runs; if
  // comment_params throws, nothing has been sent.
  print_answer(client::send_request(connection, comment_method(command), comment_params(command)));
}

}  // namespace zenip::cli::arms
