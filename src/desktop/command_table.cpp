/*
 * Declares the bridge's commands as constant data and holds the checks a call passes through.
 * `refuse_call` first decides from the command name, the page address and the frame whether the
 * call may go on. `find_command` then gives the row, and `read_arguments` copies the row's
 * arguments out of the payload. Nothing here changes after start, so these functions share no
 * mutable state and need no lock.
 */
#include "desktop/command_table.hpp"

#include <array>
#include <cstdint>

#include "desktop/windows_state.hpp"

namespace zenip::desktop {
namespace {

// The rows below hold spans into these arrays, so the arrays must live as long as the table. Their
// order is also the order in which arguments are checked.
constexpr ArgSpec count_arg[] = {{"count", ArgType::whole_number}};
constexpr ArgSpec show_args[] = {{"tab", ArgType::text}, {"address", ArgType::text}, {"close", ArgType::boolean}};
constexpr ArgSpec tab_arg[] = {{"tab", ArgType::text}};
constexpr ArgSpec whats_new_arg[] = {{"whatsNew", ArgType::boolean}};

// The size is written out: a sixteenth row does not compile until it is raised. Removing a row
// without lowering it would leave a row with an empty name at the end, which `find_command("")`
// would match.
constexpr std::array<CommandRow, 15> rows{{
    {"app_key", Runs::as_task, {}},
    {"server_retry", Runs::at_once, {}},
    {"close_window", Runs::at_once, {}},
    {"window_full_screen", Runs::at_once, {}},
    {"set_attention", Runs::at_once, count_arg},
    {"tab_view_show", Runs::as_task, show_args},
    {"tab_view_close", Runs::at_once, tab_arg},
    {"tab_view_own", Runs::at_once, tab_arg},
    {"tab_view_front", Runs::at_once, {}},
    {"update_open", Runs::as_task, whats_new_arg},
    {"update_state", Runs::at_once, {}},
    {"update_check", Runs::at_once, {}},
    {"update_install", Runs::at_once, {}},
    {"update_dismiss", Runs::at_once, {}},
    {"update_close", Runs::at_once, {}},
}};

bool fits(const json::value& value, ArgType type) {
  switch (type) {
    case ArgType::whole_number:
      // An unsigned value passes only up to INT64_MAX, so 9223372036854775808 is refused; a
      // floating-point value such as 3.0 is refused too.
      return value.is_int64() || (value.is_uint64() && value.get_uint64() <= static_cast<std::uint64_t>(INT64_MAX));
    case ArgType::text:
      return value.is_string();
    case ArgType::boolean:
      return value.is_bool();
  }
  return false;
}

std::string_view type_word(ArgType type) {
  switch (type) {
    case ArgType::whole_number:
      return "a whole number (i64)";
    case ArgType::text:
      return "a string";
    case ArgType::boolean:
      return "a boolean";
  }
  return "";
}

}  // namespace

std::span<const CommandRow> command_table() { return rows; }

const CommandRow* find_command(std::string_view name) {
  for (const CommandRow& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::expected<json::object, std::string> read_arguments(const CommandRow& row, const json::value& payload) {
  const json::object* given = payload.if_object();
  json::object out;
  for (const ArgSpec& arg : row.args) {
    std::string prefix = "invalid args `" + std::string(arg.key) + "` for command `" + std::string(row.name) + "`: ";
    // A payload that is no object counts as one without keys, so the first argument is reported
    // missing; a row without arguments accepts it and gives an empty object. A key that is present
    // with null is not missing but fails the type check.
    const json::value* value = given ? given->if_contains(arg.key) : nullptr;
    if (value == nullptr) return std::unexpected(prefix + "command " + std::string(row.name) + " missing required key " + std::string(arg.key));
    if (!fits(*value, arg.type)) return std::unexpected(prefix + "expected " + std::string(type_word(arg.type)));
    out[arg.key] = *value;
  }
  return out;
}

bool is_server_page(std::string_view page_url, const std::optional<Url>& server) {
  if (!server) return false;
  auto page = parse_absolute(page_url);
  if (!page || scheme_of(page_url) != "http") return false;
  auto page_origin = origin_of(*page);
  auto server_origin = origin_of(*server);
  if (!page_origin || !server_origin) return false;
  // The page's host is compared with these two names, not with the server's own host; only the
  // port ties the page to the server.
  bool loopback_name = page_origin->host == "localhost" || page_origin->host == "127.0.0.1";
  return loopback_name && page_origin->port == server_origin->port;
}

std::optional<std::string> refuse_call(std::string_view command, std::string_view page_url, bool top_frame,
                                       const std::optional<Url>& server) {
  std::string refused = "Command " + std::string(command) + " not allowed by ACL";
  // An unknown command and a sub-frame get the same text as a refused page, so the message does
  // not tell the cases apart.
  if (find_command(command) == nullptr || !top_frame) return refused;
  if (is_builtin_page(page_url)) return std::nullopt;
  if (command != "server_retry" && is_server_page(page_url, server)) return std::nullopt;
  return refused;
}

}  // namespace zenip::desktop
