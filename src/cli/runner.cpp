#include "cli/runner.hpp"

#include <cstdio>
#include <cstdlib>
#include <variant>

#include "app_client/open_in_app.hpp"
#include "cli/arms.hpp"
#include "cli/cli.hpp"
#include "cli/command_table.hpp"
#include "cli/print.hpp"
#include "client/connection.hpp"
#include "client/socket_file.hpp"
#include "client/socket_path.hpp"
#include "core/error.hpp"
#include "core/home_path.hpp"
#include "core/record.hpp"
#include "core/time.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {
namespace {

void write_stdout(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

std::string padded_label(std::string_view label);

// What the server cannot write, while it lasts, and a journal it kept aside at start,
// from the keys after the status record's: one line each, last, where they are seen.
std::string storage_lines(const json::object& answer) {
  std::string out;
  auto since = [](const model::StorageTrouble& trouble) { return " (since " + time::to_rfc3339(trouble.since) + ")"; };
  if (const auto* value = answer.if_contains("not_saving")) {
    const auto trouble = record::from_value<model::StorageTrouble>(*value);
    out += padded_label("not saving") + trouble.cause + since(trouble) + "\n";
  }
  if (const auto* value = answer.if_contains("state_file_not_replaced")) {
    const auto trouble = record::from_value<model::StorageTrouble>(*value);
    out += padded_label("state.json") + "not replaced: " + trouble.cause + since(trouble) +
           "; the journal keeps every change\n";
  }
  if (const auto* value = answer.if_contains("journal_kept_aside")) {
    const auto kept = record::from_value<model::KeptJournal>(*value);
    out += padded_label("journal") + kept.damage + " at offset " + std::to_string(kept.offset) + " of " +
           kept.journal.string() + "; kept as " + kept.kept_as.string() + "\n";
  }
  return out;
}

// The status as the server answered it; the summary adds the reason of the last hook
// the server tied to no attached agent.
}  // namespace

void print_status(const json::value& answer, bool as_json) {
  const model::StatusResult status = model::decode_status(answer);
  if (as_json) return print_json(answer);
  std::string text = status_text(status);
  const auto* object = answer.if_object();
  const auto* hook = object ? object->if_contains("unmatched_hook") : nullptr;
  const auto* reason = hook && hook->is_object() ? hook->as_object().if_contains("reason") : nullptr;
  const auto* unpushed = object ? object->if_contains("unpushed") : nullptr;
  if (unpushed && unpushed->is_array()) {
    for (const auto& agent : unpushed->as_array()) {
      if (!agent.is_string()) continue;
      // "attached" above counts the agents zenip pushes to; these it cannot, so the
      // line says that they stand outside that count.
      text += padded_label("outside herdr") + std::string(agent.as_string()) +
              ": attached, not counted above: no pushes; wait with `zenip wait`\n";
    }
  }
  if (reason && reason->is_string()) text += padded_label("last hook") + std::string(reason->as_string()) + "\n";
  if (object) text += storage_lines(*object);
  write_stdout(text);
}

namespace {

std::string padded_label(std::string_view label) {
  std::string line = "  " + std::string(label);
  line.append(label.size() < 13 ? 13 - label.size() : 1, ' ');
  return line;
}

}  // namespace

// `status`, `server status` and `server stop` ask the running server only: no server
// is an answer, not a reason to start one.
namespace {

std::optional<client::ServerConnection> running_server() {
  try {
    return client::connect_server();
  } catch (const Error&) {
    std::filesystem::path path = client::socket_path();
    if (auto reason = client::untrusted_socket_file(path)) throw Error("connecting to " + path.string(), *reason);
    return std::nullopt;
  }
}

}  // namespace

void show_server_status(bool as_json) {
  auto connection = running_server();
  if (!connection) {
    write_stdout(as_json ? "{\"running\":false}\n" : "zenip server: not running\n");
    return;
  }
  print_status(client::status_answer(*connection), as_json);
}

void stop_server() {
  auto connection = running_server();
  if (!connection) {
    write_stdout("{\"stopping\":false,\"running\":false}\n");
    return;
  }
  print_json(client::send_request(*connection, methods::server_stop.name, nullptr));
}

void run_commands(const Cli& cli) {
  if (!cli.command) {
    // The bare command shows the server's pages to the human and prints what it holds.
    client::ServerConnection connection = client::connect_or_start_server();
    const json::value answer = client::status_answer(connection);
    app_client::open_in_app(model::decode_status(answer).url);
    return print_status(answer, cli.json);
  }
  const Command& command = *cli.command;
  const CommandRow& row = command_row(command);
  if (row.local && row.local(command, cli.json)) return;
  if (!row.remote) throw Error("`zenip " + std::string(row.name) + "` is not part of this build yet");
  client::ServerConnection connection = client::connect_or_start_server();
  row.remote(connection, command, cli.json);
}

std::string status_text(const model::StatusResult& status) {
  std::string out = "zenip " + status.version + "  pid " + std::to_string(status.pid) + "\n";
  auto line = [&out](std::string_view label, const std::string& value) {
    out += padded_label(label) + value + "\n";
  };
  line("url", status.url);
  if (!status.local_url.empty() && status.local_url != status.url) line("listens on", status.local_url);
  line("socket", home_path::shortened(status.socket));
  line("sessions", std::to_string(status.sessions));
  line("documents", std::to_string(status.documents));
  line("open comments", std::to_string(status.open_comments));
  line("listeners", std::to_string(status.listeners));
  line("attached", std::to_string(status.notifiers));
  line("cursor", std::to_string(status.cursor));
  return out;
}

}  // namespace zenip::cli
