// The arms of the `config`, `session`, `document` and `clock` families: one request
// each, its parameters in the order the methods expect.
#include <cstdio>
#include <variant>

#include "cli/arms.hpp"
#include "cli/print.hpp"
#include "cli/validate.hpp"
#include "core/error.hpp"

namespace zenip::cli::arms {
namespace {

template <class... Fns>
struct Overload : Fns... {
  using Fns::operator()...;
};

// The value of `config set`: "" for no word, the word itself, or the words as an array.
json::value config_value(const std::vector<std::string>& words) {
  if (words.empty()) return "";
  if (words.size() == 1) return json::value(words.front());
  return strings(words);
}

json::object keyed(std::string_view key, const std::string& value) {
  json::object params;
  params[key] = value;
  return params;
}

}  // namespace

std::string_view config_method(const ConfigCommand& command) {
  return std::visit(Overload{[](const config::List&) { return "config.list"; },
                             [](const config::Get&) { return "config.get"; },
                             [](const config::Set&) { return "config.set"; },
                             [](const config::Unset&) { return "config.unset"; },
                             [](const config::Agents&) { return "config.agents"; }},
                    command);
}

json::value config_params(const ConfigCommand& command) {
  return std::visit(Overload{[](const config::List&) -> json::value { return nullptr; },
                             [](const config::Agents&) -> json::value { return nullptr; },
                             [](const config::Get& get) -> json::value { return keyed("key", get.key); },
                             [](const config::Set& set) -> json::value {
                               json::object params = keyed("key", set.key);
                               params["value"] = config_value(set.value);
                               params["caller"] = caller();
                               return params;
                             },
                             [](const config::Unset& unset) -> json::value {
                               json::object params = keyed("key", unset.key);
                               params["caller"] = caller();
                               return params;
                             }},
                    command);
}

void run_config(client::ServerConnection& connection, const ConfigCommand& command) {
  send_and_print(connection, config_method(command), config_params(command));
}

std::string_view session_method(const SessionCommand& command) {
  return std::visit(Overload{[](const session::List&) { return "session.list"; },
                             [](const session::Create&) { return "session.create"; },
                             [](const session::Show&) { return "session.get"; },
                             [](const session::Brief&) { return "session.brief"; },
                             [](const session::Title&) { return "session.title"; },
                             [](const session::Close&) { return "session.close"; }},
                    command);
}

json::value session_params(const SessionCommand& command) {
  return std::visit(Overload{[](const session::List& list) -> json::value {
                               json::object params;
                               params["include_closed"] = list.include_closed;
                               return params;
                             },
                             [](const session::Create& create) -> json::value {
                               json::object params;
                               params["name"] = text_or_null(create.name);
                               params["cwd"] = absolute_text(create.cwd.value_or("."));
                               params["brief"] = text_or_null(create.brief);
                               return params;
                             },
                             [](const session::Show& show) -> json::value { return keyed("target", show.target); },
                             [](const session::Brief& brief) -> json::value {
                               json::object params = keyed("target", brief.target);
                               params["brief"] = text_or_null(brief.brief);
                               return params;
                             },
                             [](const session::Title& title) -> json::value {
                               json::object params = keyed("target", title.target);
                               params["title"] = text_or_null(title.title);
                               return params;
                             },
                             [](const session::Close& close) -> json::value { return keyed("target", close.target); }},
                    command);
}

void run_session(client::ServerConnection& connection, const SessionCommand& command) {
  send_and_print(connection, session_method(command), session_params(command));
}

std::string_view document_method(const DocumentCommand& command) {
  return std::visit(Overload{[](const document::List&) { return "document.list"; },
                             [](const document::Show&) { return "document.get"; },
                             [](const document::Validate&) { return "document.get"; },
                             [](const document::Source&) { return "document.get"; },
                             [](const document::Close&) { return "document.close"; }},
                    command);
}

json::value document_params(const DocumentCommand& command) {
  return std::visit(Overload{[](const document::List& list) -> json::value {
                               json::object params;
                               params["session"] = text_or_null(list.session);
                               params["include_closed"] = list.include_closed;
                               return params;
                             },
                             [](const auto& one) -> json::value { return keyed("target", one.target); }},
                    command);
}

void drop_archived(json::value& answer) {
  json::object* object = answer.if_object();
  if (object == nullptr) return;
  json::value* book = object->if_contains("book");
  if (book != nullptr && book->is_object()) book->get_object().stable_erase("archived");
}

std::string source_text(const json::value& answer) {
  const json::object* object = answer.if_object();
  const json::value* source = object != nullptr ? object->if_contains("source") : nullptr;
  if (source == nullptr || !source->is_string()) return "";
  return std::string(source->get_string());
}

void run_document(client::ServerConnection& connection, const DocumentCommand& command) {
  json::value answer = client::send_request(connection, document_method(command), document_params(command));
  if (std::holds_alternative<document::Source>(command)) {
    std::string text = source_text(answer);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  if (std::holds_alternative<document::Validate>(command)) return validate_document(connection, answer);
  if (std::holds_alternative<document::Show>(command)) drop_archived(answer);
  print_json(answer);
}

void run_clock(client::ServerConnection& connection, const ClockArgs& args) {
  if (!args.command) return send_and_print(connection, "clock.show", nullptr);
  const auto& advance = std::get<clocks::Advance>(*args.command);
  send_and_print(connection, "clock.advance", keyed("by", advance.duration));
}

}  // namespace zenip::cli::arms
