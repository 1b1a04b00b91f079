#pragma once
// The 15 commands that pages call through the app's command bridge, declared once:
// their names, their arguments with JSON types, and whether they answer at once or
// from a task. Before a call reaches the table, `refuse_call` checks the calling page:
// the app's built-in page may call every command; the server's own pages (plain http
// on localhost or 127.0.0.1 at the server's port, top frame only) every one but
// `server_retry`; everything else nothing.
//
//   if (auto refused = refuse_call(name, page_url, top_frame, server)) reject(*refused);
//   const CommandRow* row = find_command(name);
//   auto args = read_arguments(*row, payload);   // or the bridge's argument error
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "desktop/address.hpp"

namespace zenip::desktop {

enum class ArgType { whole_number, text, boolean };
enum class Runs { at_once, as_task };

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

struct CommandRow {
  std::string_view name;
  Runs runs;
  std::span<const ArgSpec> args;
};

std::span<const CommandRow> command_table();
// The row of `name`, compared exactly (case included); nullptr for any other name.
const CommandRow* find_command(std::string_view name);

// The arguments the row names, read from `payload` (a JSON object) in the row's order:
// an object holding exactly those keys. A missing key or another JSON type fails with
// the bridge's argument error, naming the argument and the command.
std::expected<json::object, std::string> read_arguments(const CommandRow& row, const json::value& payload);

// Why a call of `command` from the page at `page_url` is refused ("Command <name> not
// allowed by ACL"), or none when it is allowed. `server` is the server's local URL
// once known; pages in sub-frames are refused whatever their address.
std::optional<std::string> refuse_call(std::string_view command, std::string_view page_url, bool top_frame,
                                       const std::optional<Url>& server);

// Whether `page_url` is one of the server's own pages: http, host localhost or
// 127.0.0.1, the port of the server's local URL.
bool is_server_page(std::string_view page_url, const std::optional<Url>& server);

}  // namespace zenip::desktop
