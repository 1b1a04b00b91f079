// `page`: the pages of a book, their blocks and properties.
#include <system_error>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/page_params.hpp"

namespace zenip::cli {
namespace {

ArgDef page_document_arg() { return Arg::positional("document").required(); }
ArgDef page_arg() { return Arg::positional("page").required(); }

}  // namespace

CommandDef augment_page_subcommands(CommandDef page) {
  page.subcommands = {
      command("list", "List the pages of a book in reading order", {page_document_arg()}),
      command("show",
              "Print a page as blocks: key, kind, source lines and words. The block keys are what `comment add "
              "--block` takes",
              {
                  page_document_arg(),
                  Arg::positional("page").help("Page id. Defaults to the page the book opens on"),
                  Arg::option("block").help(
                      "Print only this block, a figma block with its layers under `plugin.parts`: what `comment "
                      "add --part` takes"),
                  Arg::flag("html").help(
                      "Include the rendered HTML of every block, and what a plugin block is drawn from"),
              }),
      command("set",
              "Set a property of a page, a key of its front matter the human sees above the page: `Status \"🔨 "
              "In progress\"`. Several values make a list",
              {
                  page_document_arg(),
                  page_arg(),
                  Arg::positional("name").required().help(
                      "The property, as the page names it: `Status`, `Ticket`, `Tags`"),
                  Arg::positional("values").multiple().help(
                      "Its value. None leaves it empty; several, or `--list`, make a list"),
                  Arg::flag("list").help("Write a list even for a single value"),
                  Arg::flag("current").conflicts_with({"values"}).help(
                      "For a `thread` or `agent` property: the conversation you are bound to, or your own name"),
              }),
      command("unset", "Remove a property of a page", {page_document_arg(), page_arg(), Arg::positional("name").required()}),
      command("link",
              "Show a markdown file from outside the book as a page of it, the `AGENTS.md` of a repository. Makes "
              "a page in the book whose front matter names the file with `file:`; the file stays where it is, "
              "and edits of the page's text go there",
              {
                  page_document_arg(),
                  Arg::positional("path").kind(ValueKind::Path).required().help("The markdown file"),
                  Arg::option("title").help("The page's title. Defaults to the file's first heading"),
                  Arg::option("parent").help("Make it a sub page of this page"),
              }),
      command("unlink",
              "Take a linked page out of the book: it goes into the archive with its threads. The file it shows "
              "stays where it is",
              {page_document_arg(), Arg::positional("page").required().help(
                                   "The page id, `changelog-draft`, or the file it shows")}),
      command("move",
              "Move a page to another place, into another folder too, with its sub pages: its file moves, a name "
              "taken there gets `-2`, and every link in the book, its threads and the open tabs follow. Never move "
              "a page of a book with `mv`: its threads stay behind at the old path",
              {
                  page_document_arg(),
                  page_arg(),
                  Arg::option("to").help(
                      "The folder it goes into, its path in the book, `/` for the top of the book. Without it the "
                      "page stays in its folder"),
                  Arg::option("under").help("Make it a sub page of this page, in that page's folder"),
                  Arg::option("before").help("Put it before this page; without it the page goes last"),
              }),
  };
  return page;
}

PageCommand parse_page_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") return page::List{take_text(m, "document")};
  if (m.name == "show") {
    page::Show show;
    show.document = take_text(m, "document");
    show.page = take_optional(m, "page");
    show.block = take_optional(m, "block");
    show.html = take_flag(m, "html");
    return show;
  }
  if (m.name == "set") {
    page::Set set;
    set.document = take_text(m, "document");
    set.page = take_text(m, "page");
    set.name = take_text(m, "name");
    set.values = take_list(m, "values");
    set.list = take_flag(m, "list");
    set.current = take_flag(m, "current");
    return set;
  }
  if (m.name == "unset") {
    page::Unset unset;
    unset.document = take_text(m, "document");
    unset.page = take_text(m, "page");
    unset.name = take_text(m, "name");
    return unset;
  }
  if (m.name == "link") {
    page::Link link;
    link.document = take_text(m, "document");
    link.path = take_path(m, "path");
    link.title = take_optional(m, "title");
    link.parent = take_optional(m, "parent");
    return link;
  }
  if (m.name == "unlink") {
    page::Unlink unlink;
    unlink.document = take_text(m, "document");
    unlink.page = take_text(m, "page");
    return unlink;
  }
  if (m.name == "move") {
    page::Move move;
    move.document = take_text(m, "document");
    move.page = take_text(m, "page");
    move.to = take_optional(m, "to");
    move.under = take_optional(m, "under");
    move.before = take_optional(m, "before");
    return move;
  }
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// A book named by a path that exists goes as its absolute path; anything else (a
// document id) as given.
std::string document_text(const std::string& document) {
  std::error_code error;
  if (std::filesystem::exists(document, error) && !error) return absolute_text(document);
  return document;
}

}  // namespace

json::value page_move_params(const page::Move& move) {
  model::PageMoveParams params;
  params.document = document_text(move.document);
  params.page = move.page;
  params.parent = move.under;
  params.before = move.before;
  if (move.to) params.folder = *move.to == "/" ? std::string() : *move.to;
  return record::to_value(params);
}

void run_page(client::ServerConnection& connection, const PageCommand& command) {
  const auto* move = std::get_if<page::Move>(&command);
  if (move == nullptr) throw Error("this `zenip page` command is not part of this build yet");
  auto answer = client::send_request(connection, "page.move", page_move_params(*move));
  // The undo token is for the pages' "Undo" button, not for an agent.
  if (auto* object = answer.if_object()) object->stable_erase("undo");
  print_json(answer);
}

}  // namespace zenip::cli::arms
