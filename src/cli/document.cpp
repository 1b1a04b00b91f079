// `document`: the books and diagram files being shown.
#include <cstdio>
#include <variant>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "cli/validate.hpp"
#include "core/record.hpp"
#include "model/documents/document_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/server/server_params.hpp"

namespace zenip::cli {
namespace {

// Shared by the four subcommands that act on one document; parse_document_command reads it back
// under the same name, `target`.
ArgDef document_target() { return Arg::positional("target").required(); }

}  // namespace

CommandDef build_document() {
  return family("document", "Documents are the books and diagram files being shown",
                {
                    command("list", "List documents",
                            {Arg::option("session").short_name('s'), Arg::flag("include_closed")}),
                    command("show", "Show a document with its outline, source and comments", {document_target()}),
                    command("validate", "Check that the file behind a document renders", {document_target()}),
                    command("source", "Print only the source of a document", {document_target()}),
                    command("close", "Stop showing a document", {document_target()}),
                });
}

DocumentCommand parse_document_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") {
    document::List list;
    list.session = take_optional(m, "session");
    list.include_closed = take_flag(m, "include_closed");
    return list;
  }
  if (m.name == "show") return document::Show{take_text(m, "target")};
  if (m.name == "validate") return document::Validate{take_text(m, "target")};
  if (m.name == "source") return document::Source{take_text(m, "target")};
  if (m.name == "close") return document::Close{take_text(m, "target")};
  // Relied on not to return, as the function has no value to give for a name that matched nothing
  // above.
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
std::string_view document_method(const DocumentCommand& command) {
  // Show, Validate and Source all fetch the document with the same method; they differ only in
  // what run_document does with the answer.
  return std::visit(Overload{[](const document::List&) { return methods::document_list.name; },
                             [](const document::Show&) { return methods::document_get.name; },
                             [](const document::Validate&) { return methods::document_get.name; },
                             [](const document::Source&) { return methods::document_get.name; },
                             [](const document::Close&) { return methods::document_close.name; }},
                    command);
}

json::value document_params(const DocumentCommand& command) {
  // The exact overloads for List and Close win over the generic one, which serves Show, Validate
  // and Source through their common `target` member. A new command with a `target` would land
  // there without a compile error, whereas document_method has to name it.
  return std::visit(
      Overload{[](const document::List& list) -> json::value {
                 return record::to_value(
                     model::DocumentListParams{.session = list.session, .include_closed = list.include_closed});
               },
               [](const document::Close& close) -> json::value {
                 return record::to_value(model::TargetParams{close.target});
               },
               [](const auto& one) -> json::value {
                 return record::to_value(model::DocumentGetParams{.target = one.target, .known = {}});
               }},
      command);
}

// Changes the answer in place, and leaves it untouched when it is no object or has no `book`
// object.
void drop_archived(json::value& answer) {
  json::object* object = answer.if_object();
  if (object == nullptr) return;
  json::value* book = object->if_contains("book");
  // stable_erase keeps the remaining keys in their order, where a plain erase may move the last
  // one into the gap and so alter the printed output.
  if (book != nullptr && book->is_object()) book->get_object().stable_erase("archived");
}

std::string source_text(const json::value& answer) {
  const json::object* object = answer.if_object();
  const json::value* source = object != nullptr ? object->if_contains("source") : nullptr;
  // A missing source and one that is no string both give empty text, so `document source` then
  // prints nothing.
  if (source == nullptr || !source->is_string()) return "";
  return std::string(source->get_string());
}

void run_document(client::ServerConnection& connection, const DocumentCommand& command) {
  json::value answer = client::send_request(connection, document_method(command), document_params(command));
  if (std::holds_alternative<document::Source>(command)) {
    std::string text = source_text(answer);
    // Writes exactly the bytes of the source, with no JSON around them and no line feed added, so
    // the output can be redirected into a file. The length is passed because the text may hold
    // zero bytes.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  // The whole answer is handed on and the function ends here, so it is not printed as JSON below.
  if (std::holds_alternative<document::Validate>(command)) return validate_document(connection, answer);
  // Only Show loses the `archived` entry of its book; List and Close print their answers as
  // received.
  if (std::holds_alternative<document::Show>(command)) drop_archived(answer);
  print_json(answer);
}

}  // namespace zenip::cli::arms
