// The arm of `zenip page`: the commands of the family that this build answers send
// their request to the server and print its answer.
#include <system_error>

#include "cli/arms.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"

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

json::object page_move_params(const page::Move& move) {
  json::object params;
  params["document"] = document_text(move.document);
  params["page"] = move.page;
  if (move.under) params["parent"] = *move.under;
  if (move.before) params["before"] = *move.before;
  if (move.to) params["folder"] = *move.to == "/" ? std::string() : *move.to;
  return params;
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
