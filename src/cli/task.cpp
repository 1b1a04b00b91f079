// `task`: the task lists in pages. `list` reads the page (or the book) and prints its
// task state; `check` and `uncheck` send `task.check` and print the page's answer
// without what is for the pages only.
#include <system_error>
#include <variant>

#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/conversions.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/documents/document_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/pages/page_params.hpp"

namespace zenip::cli {
namespace {

// Check and uncheck take the same arguments, so parse_task_command can read them in one arm. The
// keys come last because they take however many words follow.
std::vector<ArgDef> item_args() {
  return {Arg::positional("document").required(), Arg::positional("page").required(),
          Arg::positional("keys").required().multiple()};
}

}  // namespace

CommandDef build_task() {
  return family("task", "Task lists in pages: see how far they are, tick their items",
                {
                    command("list",
                            "The task lists of a page with their items and keys. Without a page, how far every "
                            "page of the book is",
                            {Arg::positional("document").required(), Arg::positional("page")}),
                    command("check", "Tick task items, named by their keys: `plan/3`", item_args()),
                    command("uncheck", "Untick task items", item_args()),
                });
}

TaskCommand parse_task_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") {
    task::List list;
    list.document = take_text(m, "document");
    // Whether a page was given decides in run_task between the items of one page and the progress
    // of the whole book.
    list.page = take_optional(m, "page");
    return list;
  }
  // The arguments are taken once for both names, and only the type built from them differs. ticked
  // turns that type into `done` true or false.
  if (m.name == "check" || m.name == "uncheck") {
    std::string document = take_text(m, "document");
    std::string page = take_text(m, "page");
    std::vector<std::string> keys = take_list(m, "keys");
    if (m.name == "check") return task::Check{std::move(document), std::move(page), std::move(keys)};
    return task::Uncheck{std::move(document), std::move(page), std::move(keys)};
  }
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// Gives a copy of the member, or null when the value is not an object or lacks the key. The
// callers can thus build their output without checking each member, and its keys are there even
// when the answer left something out.
json::value member_of(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  const json::value* found = object ? object->if_contains(key) : nullptr;
  return found ? *found : json::value(nullptr);
}

json::value page_task_state(const json::value& page) {
  json::value checklists = member_of(page, "checklists");
  // A page without task lists prints an empty array, so a reader can loop over "checklists"
  // without testing for null.
  if (!checklists.is_array()) checklists = json::array();
  return json::object{{"page", member_of(page, "id")}, {"progress", member_of(page, "progress")},
                      {"checklists", std::move(checklists)}};
}

// Keeps, for each page that has progress, its id, title and progress. `typed` is the document as
// the user wrote it and is used only in the error.
json::value book_progress(const json::value& document, const std::string& typed) {
  std::error_code error;
  // With the error code, a missing "book" or "pages" gives a null pointer instead of an exception,
  // and the next line turns that into a message the user can act on.
  const json::value* pages = document.find_pointer("/book/pages", error);
  if (pages == nullptr || !pages->is_array()) throw Error(typed + " is a diagram, not a book of pages");
  json::array kept;
  for (const auto& page : pages->as_array()) {
    // Only the key is tested, so a page whose progress is null stays in. With three pages of which
    // one lacks the key, two are printed; with none left, "pages" is an empty array.
    if (!page.is_object() || !page.as_object().contains("progress")) continue;
    kept.push_back(json::object{{"page", member_of(page, "id")},
                                {"title", member_of(page, "title")},
                                {"progress", member_of(page, "progress")}});
  }
  return json::object{{"document", member_of(document, "id")}, {"pages", std::move(kept)}};
}

// Sends the keys with the state they are to have. Ticking sets `done` rather than flipping it, so
// the caller says which way it goes.
json::value ticked(client::ServerConnection& connection, const std::string& document, const std::string& page,
                   const std::vector<std::string>& keys, bool done) {
  // The list names the keys to send and their order, gathered from two records: "caller" belongs
  // to the second, the others to the first. A field that is set in a record but not listed, such
  // as `current`, is not asked for here.
  auto params = record_members(
      {"document", "page", "keys", "done", "caller"},
      model::TaskCheckParams{.document = document_text(document), .page = page, .keys = keys, .done = done,
                             .author = model::Author::agent},
      model::PageWriterParams{.current = false, .caller = ::zenip::agent::caller_identity()});
  json::value answer = client::send_request(connection, methods::task_check.name, params);
  // An answer that is not an object is returned as it came.
  if (auto* object = answer.if_object()) {
    object->stable_erase("progress");
    object->stable_erase("checklists");
  }
  return answer;
}

}  // namespace

// Picks the request by the alternative held. For a list it reads and shapes an answer; for the
// other two it goes through ticked, which changes the page.
void run_task(client::ServerConnection& connection, const TaskCommand& command) {
  if (const auto* list = std::get_if<task::List>(&command)) {
    if (list->page) {
      auto params = record_members({"document", "page"},
                                   model::PageGetParams{.document = document_text(list->document),
                                                        .page = list->page,
                                                        .layers = false,
                                                        .archived = false});
      return print_json(page_task_state(client::send_request(connection, methods::page_get.name, params)));
    }
    // Without a page the document itself is fetched, and book_progress cuts it down to the pages'
    // progress. It also gets the typed text, as document_text may have changed what is sent.
    auto params = record::to_value(model::DocumentGetParams{.target = document_text(list->document), .known = {}});
    return print_json(book_progress(client::send_request(connection, methods::document_get.name, params), list->document));
  }
  if (const auto* check = std::get_if<task::Check>(&command))
    return print_json(ticked(connection, check->document, check->page, check->keys, true));
  // The last alternative is taken without a test. A new one added to TaskCommand without an arm
  // above would throw std::bad_variant_access here.
  const auto& uncheck = std::get<task::Uncheck>(command);
  print_json(ticked(connection, uncheck.document, uncheck.page, uncheck.keys, false));
}

}  // namespace zenip::cli::arms
