/*
 * Turns the suggestions of a permission request into answer options, waits for one to be picked,
 * and turns the pick back into hook output. permission_request_hook reads the input and builds the
 * request, permission_wait_deadline gets the answer, and permission_request_output writes the
 * decision. What ties the steps together is an index: permission_options puts it in the option id
 * and chosen_suggestion reads it back, so both must work from the same suggestions in the same
 * order.
 */
#include "hook/permission_request.hpp"

#include <charconv>

#include "core/record.hpp"
#include "hook/input.hpp"
#include "model/permissions/permission_params.hpp"

namespace zenip::hook {

namespace {

// Gives none for a value that is no object, a missing key or a member that is not a string.
// Callers can thus pass unchecked JSON and compare the result with a literal, since none equals no
// text.
std::optional<std::string> text_member(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  const auto* member = object ? object->if_contains(key) : nullptr;
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return std::string(member->get_string());
}

// One entry of `rules` or `directories` in words; none to skip it.
std::optional<std::string> permission_rule_text(const json::value& entry) {
  if (entry.is_string()) return std::string(entry.get_string());
  auto tool = text_member(entry, "toolName");
  if (!tool) return std::nullopt;
  // toolName "Bash" with ruleContent "ls" gives "Bash(ls)"; without ruleContent it stays the bare
  // "Bash".
  if (auto content = text_member(entry, "ruleContent")) return *tool + "(" + *content + ")";
  return tool;
}

// An unknown destination gives none, and the label then names no place instead of showing the raw
// word.
std::optional<std::string> destination_words(const json::value& suggestion) {
  auto destination = text_member(suggestion, "destination");
  if (!destination) return std::nullopt;
  if (*destination == "session") return "for this session";
  if (*destination == "userSettings") return "everywhere";
  if (*destination == "localSettings") return "in this project";
  if (*destination == "projectSettings") return "in this project, for everyone";
  return std::nullopt;
}

std::optional<std::string> rule_list(const json::value& suggestion) {
  auto type = text_member(suggestion, "type");
  std::string_view list_key;
  if (type == "addRules" || type == "replaceRules") {
    list_key = "rules";
  } else if (type == "addDirectories") {
    list_key = "directories";
  } else {
    return std::nullopt;
  }
  // A type was found by now, which text_member does only on an object, so get_object cannot fail
  // here.
  const auto* list = suggestion.get_object().if_contains(list_key);
  if (list == nullptr || !list->is_array()) return std::nullopt;
  std::string joined;
  for (const auto& entry : list->get_array()) {
    auto rule = permission_rule_text(entry);
    if (!rule) continue;
    if (!joined.empty()) joined += ", ";
    joined += *rule;
  }
  if (joined.empty()) return std::nullopt;
  return joined;
}

std::string suggestion_label(const json::value& suggestion, const std::optional<std::string>& rules,
                             const std::optional<std::string>& place) {
  // Each part brings its own leading space, so an absent one leaves no gap: addRules for
  // "Bash(ls)" in localSettings reads "Always allow Bash(ls) in this project", and without a
  // destination "Always allow Bash(ls)".
  const std::string list_part = rules ? " " + *rules : "";
  const std::string place_part = place ? " " + *place : "";
  auto type = text_member(suggestion, "type");
  if (type == "setMode") {
    auto mode = text_member(suggestion, "mode");
    if (mode == "acceptEdits") return "Allow all edits" + place_part;
    if (mode) return "Switch to " + *mode + place_part;
    return "Always allow" + place_part;
  }
  if ((type == "addRules" || type == "replaceRules") && text_member(suggestion, "behavior") == "deny") {
    return "Always deny" + list_part + place_part;
  }
  if (type == "addDirectories") return "Always allow access to" + list_part + place_part;
  return "Always allow" + list_part + place_part;
}

// The suggestion an "always-<n>" id names, when n is in range.
std::optional<std::size_t> chosen_suggestion(const std::optional<std::string>& option, std::size_t count) {
  if (!option || !option->starts_with("always-")) return std::nullopt;
  // Seven is the length of "always-". With two suggestions "always-1" and "always-+1" give 1,
  // while "always-2", "always-" and "always--1" give none; a number too large for size_t fails in
  // from_chars.
  std::string_view digits = std::string_view(*option).substr(7);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::size_t index = 0;
  auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (failed != std::errc() || end != digits.data() + digits.size() || index >= count) return std::nullopt;
  return index;
}

}  // namespace

std::pair<std::optional<std::string>, std::optional<std::string>> rule_destination_words(const json::value& suggestion) {
  if (!suggestion.is_object()) return {std::nullopt, std::nullopt};
  return {rule_list(suggestion), destination_words(suggestion)};
}

std::vector<model::PermissionOption> permission_options(const json::array& suggestions) {
  std::vector<model::PermissionOption> options;
  options.push_back({"once", "Allow once", model::Behavior::allow, std::nullopt, std::nullopt});
  // Each suggestion yields an option, even one without readable rules, because the number in the
  // id must stay its index in the array.
  for (std::size_t i = 0; i < suggestions.size(); ++i) {
    const json::value& suggestion = suggestions[i];
    auto [rules, place] = rule_destination_words(suggestion);
    // Has to pick out the same suggestions that suggestion_label words as "Always deny", or an
    // option's text and its effect would differ.
    const bool denies = suggestion.is_object() && text_member(suggestion, "behavior") == "deny" &&
                        (text_member(suggestion, "type") == "addRules" ||
                         text_member(suggestion, "type") == "replaceRules");
    options.push_back({"always-" + std::to_string(i), suggestion_label(suggestion, rules, place),
                       denies ? model::Behavior::deny : model::Behavior::allow, rules, place});
  }
  options.push_back({"deny", "Deny", model::Behavior::deny, std::nullopt, std::nullopt});
  return options;
}

json::value permission_request_output(const PermissionAnswer& answer, const json::array& suggestions) {
  json::object decision;
  if (answer.behavior == model::Behavior::deny) {
    decision["behavior"] = "deny";
    if (answer.message) {
      decision["message"] = *answer.message;
    } else {
      decision["message"] = answer.expired ? std::string(model::permission_expired_message)
                                           : std::string("The human denied this in zenip.");
    }
  } else {
    decision["behavior"] = "allow";
    // "once" or an id out of range still allows, but no permission update goes along.
    if (auto index = chosen_suggestion(answer.option, suggestions.size())) {
      decision["updatedPermissions"] = json::array{suggestions[*index]};
    }
  }
  return json::object{{"hookSpecificOutput",
                       json::object{{"hookEventName", "PermissionRequest"}, {"decision", std::move(decision)}}}};
}

std::optional<json::value> permission_request_hook(const json::value& input) {
  if (!input.is_object()) return std::nullopt;
  auto tool = text_member(input, "tool_name");
  if (!tool) return std::nullopt;
  const json::object& fields = input.get_object();
  json::array suggestions;
  // A missing list, or one that is no array, leaves suggestions empty, and the human then gets
  // just "once" and "deny".
  if (const auto* list = fields.if_contains("permission_suggestions"); list != nullptr && list->is_array()) {
    suggestions = list->get_array();
  }
  model::PermissionAskParams ask;
  ask.caller = hook_caller();
  ask.session_id = text_member(input, "session_id");
  ask.agent_id = text_member(input, "agent_id");
  // Made once per request: the retries and a withdrawal all name it by this key.
  ask.key = permission_key();
  ask.tool = *tool;
  if (const auto* tool_input = fields.if_contains("tool_input")) ask.input = *tool_input;
  ask.options = permission_options(suggestions);
  // `summary` is the server's to work out, and its record leaves it out while none;
  // session_id and agent_id travel as null when the input has none.
  auto answer = permission_wait_deadline(record::to_value(ask).as_object());
  if (!answer) return std::nullopt;
  return permission_request_output(*answer, suggestions);
}

}  // namespace zenip::hook
