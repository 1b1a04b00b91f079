// The check steps of the integrations that keep a secret and call an outside
// service: Jev, Linear, Slack and Figma.
#include <array>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "integrations/figma_url.hpp"
#include "integrations/curl_probe.hpp"
#include "integrations/figma_checks.hpp"
#include "integrations/neighbours.hpp"
#include "integrations/secrets.hpp"
#include "integrations/service_steps.hpp"
#include "integrations/steps.hpp"

namespace zenip::integrations {
namespace {

std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

const json::value* at_path(const json::value& value, std::initializer_list<std::string_view> keys) {
  const json::value* at = &value;
  for (auto key : keys) {
    const auto* object = at->if_object();
    if (!object) return nullptr;
    at = object->if_contains(key);
    if (!at) return nullptr;
  }
  return at;
}

std::string text_at(const json::value& value, std::string_view key) {
  const json::value* found = at_path(value, {key});
  return found && found->is_string() ? std::string(found->get_string()) : "";
}

std::string secret_or_empty(std::string_view id) { return read_integration_secret(id).value_or(""); }

CheckResult secret_entered(const CheckNeighbours&, std::string_view id,
                           std::string_view step, const CheckInputs& inputs) {
  if (auto typed = check_input(inputs, step)) {
    return step_ok(step, fmt::format("{} characters, never shown again", character_count(*typed)));
  }
  if (read_integration_secret(id)) return step_ok(step, "kept");
  return step_failed(step, "empty", "nothing entered");
}

CheckResult keychain_step(const CheckNeighbours&, std::string_view id,
                          std::string_view step, const CheckInputs& inputs) {
  std::string service = keychain_service_name(id);
  auto secret = check_input(inputs, "key");
  if (!secret) secret = check_input(inputs, "token");
  if (!secret) {
    if (keychain_read(service)) return step_ok(step, "already in the keychain as " + service);
    return step_failed(step, "empty", "nothing entered");
  }
  try {
    keychain_store(service, *secret);
  } catch (const Error& error) {
    return step_failed(step, "keychain", error.message());
  }
  return step_ok(step, "stored in the login keychain as " + service);
}

CheckResult slack_test(const CheckNeighbours&, std::string_view id, std::string_view step, const CheckInputs&) {
  ProbeReply reply = curl_probe(slack_auth_test_url, {"Authorization: Bearer " + secret_or_empty(id)}, std::string());
  json::value body = json::parse_or_null(reply.body);
  const json::value* ok = at_path(body, {"ok"});
  if (ok && ok->is_bool() && ok->get_bool()) {
    return step_ok(step, fmt::format("ok: true  team: {}  user: {}", text_at(body, "team"), text_at(body, "user")));
  }
  std::string error = text_at(body, "error");
  std::string_view fail = error == "not_allowed_token_type" ? "scope" : "invalid";
  return step_failed(step, fail, fmt::format("{}  ok: false  error: {}", reply.status, error));
}

CheckResult linear_test(const CheckNeighbours&, std::string_view id, std::string_view step, const CheckInputs&) {
  ProbeReply reply = curl_probe(linear_graphql_url,
                                {"Authorization: " + secret_or_empty(id), "Content-Type: application/json"},
                                std::string(R"({"query":"{ viewer { name } }"})"));
  const json::value* name = at_path(json::parse_or_null(reply.body), {"data", "viewer", "name"});
  if (name && name->is_string()) {
    return step_ok(step, fmt::format("{}  viewer: {}", reply.status, std::string_view(name->get_string())));
  }
  return step_failed(step, "invalid", fmt::format("{}  {}", reply.status, first_line(reply.body)));
}

CheckResult jev_test(const CheckNeighbours& neighbours, std::string_view, std::string_view step, const CheckInputs&) {
  const auto& call_jev = neighbours.call_jev;
  if (!call_jev) return step_failed(step, "invalid", not_available("the Jev client"));
  json::object request;
  request["model"] = "jev-latest";
  request["state"] = json::object{{"text", "ping"}};
  json::object ping;
  ping["type"] = "noul";
  ping["instructions"] = "Is `text` the word ping?";
  request["questions"] = json::object{{"ping", std::move(ping)}};
  try {
    call_jev(secret_or_empty("jev"), request);
  } catch (const Error& error) {
    return step_failed(step, "invalid", error.message());
  }
  return step_ok(step, "200  model jev-latest");
}

std::vector<FigmaAttempt> probe_and_remember(std::string_view path) {
  auto attempts = figma_probe(std::string(figma_api_url) + std::string(path), secret_or_empty("figma"));
  remember_figma_auth(attempts);
  return attempts;
}

CheckResult figma_me(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  return check_figma_me(step, probe_and_remember("/me"));
}

CheckResult figma_file(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs& inputs) {
  auto typed = check_input(inputs, "file");
  if (!typed) {
    if (inputs.contains("unconfirmed")) {
      return step_failed(step, "needed", "the token could not read a user, a file has to show that it works");
    }
    return step_ok(step, "skipped");
  }
  auto link = parse_figma_url(*typed);
  if (!link || !is_folder_key(link->key)) return step_failed(step, "nokey", *typed + ": no Figma file key or link");
  return check_figma_file(step, probe_and_remember("/files/" + link->key + "?depth=1"));
}

CheckResult figma_variables(const CheckNeighbours&, std::string_view,
                            std::string_view step, const CheckInputs& inputs) {
  auto typed = check_input(inputs, "file");
  auto link = typed ? parse_figma_url(*typed) : std::nullopt;
  if (!link || !is_folder_key(link->key)) return step_ok(step, "no file to try, skipped");
  return check_figma_variables(step, probe_and_remember("/files/" + link->key + "/variables/local"));
}

struct ServiceStep {
  std::string_view id;
  std::string_view step;
  StepAction action;
};

constexpr std::array<ServiceStep, 14> service_steps{{
    {"jev", "key", secret_entered},
    {"linear", "key", secret_entered},
    {"slack", "token", secret_entered},
    {"figma", "token", secret_entered},
    {"jev", "keychain", keychain_step},
    {"linear", "keychain", keychain_step},
    {"slack", "keychain", keychain_step},
    {"figma", "keychain", keychain_step},
    {"jev", "test", jev_test},
    {"linear", "test", linear_test},
    {"slack", "test", slack_test},
    {"figma", "me", figma_me},
    {"figma", "file", figma_file},
    {"figma", "variables", figma_variables},
}};

}  // namespace

std::vector<FigmaAttempt> figma_probe(std::string_view url, std::string_view token) {
  FigmaAuth first = figma_uses_bearer() ? FigmaAuth::bearer : FigmaAuth::x_figma_token;
  FigmaAuth second = first == FigmaAuth::bearer ? FigmaAuth::x_figma_token : FigmaAuth::bearer;
  std::vector<FigmaAttempt> attempts;
  for (FigmaAuth auth : {first, second}) {
    ProbeReply reply = curl_probe(url, {figma_header(auth, token)});
    attempts.push_back({std::move(reply.body), reply.status, auth == FigmaAuth::bearer});
    if (reply.status != 401 && reply.status != 403) break;
  }
  return attempts;
}

StepAction service_step_action(std::string_view id, std::string_view step) {
  for (const auto& entry : service_steps) {
    if (entry.id == id && entry.step == step) return entry.action;
  }
  return nullptr;
}

}  // namespace zenip::integrations
