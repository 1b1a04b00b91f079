// `page`: the pages of a book, their blocks and properties. Each command sends one
// request with its parameters in the order the method lists them (an option not given
// goes as null) and prints the answer; `list` and `show` reshape the answer on this
// side first, `set`, `unset` and `move` leave out what is for the pages only.
#include <system_error>
#include <variant>

#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/conversions.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/record.hpp"
#include "model/documents/document_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/pages/page_params.hpp"

namespace zenip::cli {
namespace {

// Turns a `page` subcommand into one server request and one printed JSON answer.
// parse_page_command makes a variant with one alternative for each subcommand; page_method and
// page_params visit it separately for the method name and the parameters, and run_page visits it
// again to reshape the answer. The three visits have to agree, and a new alternative needs a
// branch in each of them before the code compiles. `list` reads the whole document and picks the
// page list out of it, so a diagram is only noticed once the answer is there.
ArgDef page_document_arg() { return Arg::positional("document").required(); }
// Shared by the subcommands that need a page and have no more to say about it. `show` declares its
// own because the page is optional there, `unlink` because its help differs.
ArgDef page_arg() { return Arg::positional("page").required(); }

}  // namespace

CommandDef augment_page_subcommands(CommandDef page) {
  // Replaces whatever subcommands `page` came with. Each name here needs a branch in
  // parse_page_command, and each argument name is the key that branch reads.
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
    // Stays unset when no page is typed. It then goes to the server as null, so the page the book
    // opens on is not worked out here.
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
    // Kept as a list even for one value, because property_value decides from the count and from
    // `list` whether a text or a list is written.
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
    // `to` and `under` are the names on the command line; page_move_params sends them as `folder`
    // and `parent`.
    move.to = take_optional(m, "to");
    move.under = take_optional(m, "under");
    move.before = take_optional(m, "before");
    return move;
  }
  // Must not return, as there is no PageCommand to hand back after it.
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// Joins several lambdas into one callable by inheriting from them and bringing in each call
// operator, so std::visit picks the branch by the type of the alternative. The template arguments
// are deduced from the braces, which C++20 allows for an aggregate without a deduction guide.
template <class... Fns>
struct PageOverload : Fns... {
  using Fns::operator()...;
};

// `--current` lets the server fill the value in; `--list` or several values make a
// list; else the one value, or "" for none.
std::optional<model::PropertyValue> property_value(const page::Set& set) {
  // Tested first because the parser keeps `--current` apart from values but not from `--list`;
  // with both flags the value still goes out empty for the server to fill in.
  if (set.current) return std::nullopt;
  // `Tags a b` gives the list of `a` and `b`, and `Tags a --list` a list of one. `--list` without
  // a value gives an empty list, while no value and no flag falls through to the empty text below.
  if (set.list || set.values.size() > 1) return model::PropertyValue(set.values);
  return model::PropertyValue(set.values.empty() ? std::string() : set.values.front());
}

// The caller's identity is worked out in this process and travels with each property write, for
// `set` and `unset` alike.
model::PageWriterParams page_writer(bool current) {
  return {.current = current, .caller = ::zenip::agent::caller_identity()};
}

// A PAGE that is a file here (links followed, a folder does not count) goes as its
// absolute path, anything else as the page id typed.
bool is_existing_file(const std::string& page) {
  // A relative name is looked up from the working directory: `changelog-draft` stays a page id
  // unless a regular file of that name lies there. A path that cannot be examined counts as an id
  // too.
  std::error_code error;
  return fs::is_regular_file(page, error) && !error;
}

// Does nothing when the value is no object or lacks the key, so callers need not check first.
// stable_erase keeps the remaining members in order, where a plain erase would move the last one
// into the gap.
void erase_member(json::value& answer, std::string_view key) {
  if (auto* object = answer.if_object()) object->stable_erase(key);
}

// Follows a JSON pointer such as `/book/pages` and gives null instead of throwing when a step is
// absent. The result points into `value` and lasts only as long as that value is left unchanged.
const json::value* pointer_or_null(const json::value& value, std::string_view pointer) {
  std::error_code error;
  return value.find_pointer(pointer, error);
}

// Gives a copy, with JSON null for an absent member, so the key still appears in the printed
// object.
json::value member_or_null(const json::value& value, std::string_view pointer) {
  const json::value* found = pointer_or_null(value, pointer);
  return found != nullptr ? *found : json::value(nullptr);
}

// Takes a plain top-level key, not a JSON pointer. An absent member and one that is no string both
// give the empty text, which suits its use in error messages.
std::string string_or_empty(const json::value& answer, std::string_view key) {
  const auto* object = answer.if_object();
  const json::value* value = object != nullptr ? object->if_contains(key) : nullptr;
  return value != nullptr && value->is_string() ? std::string(value->get_string()) : std::string();
}

void erase_in_each(json::value* list, std::initializer_list<std::string_view> keys) {
  // Accepts null so that the result of if_contains can be passed straight in.
  if (list == nullptr || !list->is_array()) return;
  for (auto& item : list->get_array()) {
    for (auto key : keys) erase_member(item, key);
  }
}

}  // namespace

// `set` and `unset` share one method; what tells them apart is in the parameters.
std::string_view page_method(const PageCommand& command) {
  return std::visit(PageOverload{[](const page::List&) { return methods::document_get.name; },
                                 [](const page::Show&) { return methods::page_get.name; },
                                 [](const page::Set&) { return methods::page_property.name; },
                                 [](const page::Unset&) { return methods::page_property.name; },
                                 [](const page::Link&) { return methods::page_link.name; },
                                 [](const page::Unlink&) { return methods::page_unlink.name; },
                                 [](const page::Move&) { return methods::page_move.name; }},
                    command);
}

// Each branch names the members of the request in order, beside the records that hold their
// values. A member added to a record also has to be named in the list here to be part of that
// choice.
json::object page_params(const PageCommand& command) {
  return std::visit(
      PageOverload{
          [](const page::List& list) {
            return record_members({"target"}, model::DocumentGetParams{.target = document_text(list.document), .known = {}});
          },
          [](const page::Show& show) {
            // The layers are asked for only with `--block`, as they matter to someone looking at a
            // single block.
            return record_members({"document", "page", "layers"},
                                  model::PageGetParams{.document = document_text(show.document),
                                                       .page = show.page,
                                                       .layers = show.block.has_value(),
                                                       .archived = false});
          },
          [](const page::Set& set) {
            // `current` and `caller` come from the second record, the writer, and the other
            // members from the first.
            return record_members({"document", "page", "name", "value", "current", "caller"},
                                  model::PagePropertyParams{.document = document_text(set.document),
                                                            .page = set.page,
                                                            .name = set.name,
                                                            .value = property_value(set),
                                                            .author = model::Author::agent},
                                  page_writer(set.current));
          },
          [](const page::Unset& unset) {
            // A null value is what removes the property. `set --current` sends a null value too,
            // so `current` has to stay in the `set` request to keep the two apart.
            return record_members({"document", "page", "name", "value", "caller"},
                                  model::PagePropertyParams{.document = document_text(unset.document),
                                                            .page = unset.page,
                                                            .name = unset.name,
                                                            .value = std::nullopt,
                                                            .author = model::Author::agent},
                                  page_writer(false));
          },
          [](const page::Link& link) {
            return record_members({"document", "path", "title", "parent"},
                                  model::PageLinkParams{.document = document_text(link.document),
                                                        .path = absolute_text(link.path),
                                                        .title = link.title,
                                                        .parent = link.parent,
                                                        .page = std::nullopt});
          },
          [](const page::Unlink& unlink) {
            // Exactly one of `path` and `page` is filled and named in the request. A file that
            // exists wins over a page id spelled the same.
            model::PageUnlinkParams params;
            params.document = document_text(unlink.document);
            if (is_existing_file(unlink.page)) {
              params.path = absolute_text(unlink.page);
              return record_members({"document", "path"}, params);
            }
            params.page = unlink.page;
            return record_members({"document", "page"}, params);
          },
          [](const page::Move& move) { return page_move_params(move); }},
      command);
}

// Where the page goes is described by three independent options, and those not given stay unset.
// `before_section` is filled for the record only and is not among the members named for the
// request.
json::object page_move_params(const page::Move& move) {
  return record_members({"document", "page", "parent", "before", "folder"},
                        model::PageMoveParams{.document = document_text(move.document),
                                              .page = move.page,
                                              .parent = move.under,
                                              .before = move.before,
                                              .before_section = std::nullopt,
                                              .folder = trim_folder(move.to)});
}

json::value page_list_of(const json::value& answer, std::string_view document) {
  const json::value* pages = pointer_or_null(answer, "/book/pages");
  // Without `/book/pages` the document is taken for a diagram. The message uses the document as
  // typed, so the user recognises it.
  if (pages == nullptr) throw Error(std::string(document) + " is a diagram, not a book of pages");
  json::object list;
  // Members are printed in the order they are added here. An absent one becomes null, while
  // `pages` is known to exist by now and is copied directly.
  list["document"] = member_or_null(answer, "/id");
  list["title"] = member_or_null(answer, "/book/title");
  list["home"] = member_or_null(answer, "/book/home");
  list["sections"] = member_or_null(answer, "/book/sections");
  list["pages"] = *pages;
  return list;
}

// Works on the answer in place and takes out the bulky parts: the HTML of the blocks, what plugin
// blocks are drawn from, and the sources of the diagrams and of the page. Keys, kinds and words
// stay, as does `plugin.parts`, which `--block` is meant to print.
void strip_page_renderings(json::value& answer) {
  auto* object = answer.if_object();
  if (object == nullptr) return;
  if (auto* blocks = object->if_contains("blocks"); blocks != nullptr && blocks->is_array()) {
    for (auto& block : blocks->get_array()) {
      erase_member(block, "html");
      if (auto* block_object = block.if_object()) {
        // Only `html` and `data` go; the rest of the plugin object is kept.
        if (auto* plugin = block_object->if_contains("plugin")) {
          erase_member(*plugin, "html");
          erase_member(*plugin, "data");
        }
      }
    }
  }
  erase_in_each(object->if_contains("diagrams"), {"source", "render"});
  object->stable_erase("source");
}

// Takes the answer by value because it may strip it. A missing linked file is reported before
// anything else, since the page then has no content worth printing.
json::value page_view_of(json::value answer, const page::Show& show) {
  if (const auto* object = answer.if_object()) {
    const json::value* missing = object->if_contains("missing");
    if (missing != nullptr && missing->is_bool() && missing->get_bool())
      throw Error("the file " + string_or_empty(answer, "file") + " the page shows is missing, `file: " +
                  string_or_empty(answer, "linked") + "`");
  }
  // Comes before the block is picked, so `--block` without `--html` prints a stripped block as
  // well.
  if (!show.html) strip_page_renderings(answer);
  if (!show.block) return answer;
  const json::value* blocks = pointer_or_null(answer, "/blocks");
  const json::value* block = blocks != nullptr ? find_block_by_key(*blocks, *show.block) : nullptr;
  // An answer without a `blocks` member ends here too, with the same message as an unknown key.
  if (block == nullptr) throw Error(no_block_message(*show.block));
  // Returns a copy, since `block` points into `answer`, which ends with this function.
  return *block;
}

// Method and parameters are both derived from the same command, so they match as long as the two
// visits do.
void run_page(client::ServerConnection& connection, const PageCommand& command) {
  auto answer = client::send_request(connection, page_method(command), page_params(command));
  std::visit(PageOverload{[&](const page::List& list) { answer = page_list_of(answer, list.document); },
                          [&](const page::Show& show) { answer = page_view_of(std::move(answer), show); },
                          [&](const page::Set&) { erase_member(answer, "properties"); },
                          [&](const page::Unset&) { erase_member(answer, "properties"); },
                          [](const page::Link&) {},
                          [](const page::Unlink&) {},
                          // The undo token is for the pages' "Undo" button, not for an agent.
                          [&](const page::Move&) { erase_member(answer, "undo"); }},
             command);
  // Reached only when the reshaping did not throw, so a diagram given to `list` or an unknown
  // block prints no partial answer.
  print_json(answer);
}

}  // namespace zenip::cli::arms
