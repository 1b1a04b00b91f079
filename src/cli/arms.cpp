// The helpers every arm of the command runner shares.
#include "cli/arms.hpp"

#include "agent/detect.hpp"
#include "cli/print.hpp"
#include "client/absolute.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::cli::arms {

json::value text_or_null(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return json::value(*text);
}

model::Author author_of(Author author) { return author == Author::User ? model::Author::user : model::Author::agent; }

std::string text_of(const json::value* value) {
  return value != nullptr && value->is_string() ? std::string(value->get_string()) : std::string();
}

std::string document_text(const std::string& document) {
  std::error_code error;
  if (fs::exists(document, error) && !error) return absolute_text(document);
  return document;
}

json::object members_in_order(const std::vector<std::string_view>& keys, std::initializer_list<json::value> written) {
  json::object members;
  members.reserve(keys.size());
  for (auto key : keys) {
    const json::value* found = nullptr;
    for (const auto& record : written) {
      const auto* object = record.if_object();
      if (found == nullptr && object != nullptr) found = object->if_contains(key);
    }
    members[key] = found != nullptr ? *found : json::value(nullptr);
  }
  return members;
}

json::value strings(const std::vector<std::string>& values) {
  json::array array;
  for (const auto& value : values) array.emplace_back(value);
  return array;
}

model::AgentIdentity detected_caller() {
  git::GitChoiceCache git;  // the command's own: it runs outside any server
  return ::zenip::agent::detect_agent_identity(*git.current(), std::nullopt, std::nullopt, std::nullopt, {});
}

std::string absolute_text(const std::filesystem::path& path) {
  std::string text = client::absolute_path(path).native();
  if (!text::is_valid_utf8(text)) throw Error("path contains invalid UTF-8 characters");
  return text;
}

void send_and_print(client::ServerConnection& connection, std::string_view method, json::value params) {
  print_json(client::send_request(connection, method, std::move(params)));
}

}  // namespace zenip::cli::arms
