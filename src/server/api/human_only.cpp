#include "server/api/human_only.hpp"

#include <array>
#include <optional>

#include "model/control_params.hpp"
#include "model/settings_params.hpp"
#include "server/api/answer.hpp"

namespace zenip::server::api {

namespace {

template <class T>
std::optional<T> typed_params(const json::value& params) {
  try {
    return read_params<T>(params);
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool gives_full_access(const std::optional<std::string>& permission) { return permission == "full"; }

bool names_plugin_setting(std::string_view key) { return key == "plugins.book" || key == "plugins.trusted"; }

}  // namespace

bool is_human_only_method(std::string_view method, const json::value& params) {
  // progress.stop records "the human" as who stopped the run.
  static constexpr std::array<std::string_view, 5> always = {"plugins.trust", "permission.decide",
                                                             "github_extension.pair", "github_extension.unpair",
                                                             "progress.stop"};
  for (auto name : always) {
    if (method == name) return true;
  }
  if (method == "agent.control") {
    auto record = typed_params<model::ControlParams>(params);
    return record && gives_full_access(record->permission);
  }
  if (method == "agent.start") {
    auto record = typed_params<model::AgentStartParams>(params);
    return record && gives_full_access(record->permission);
  }
  if (method == "config.set" || method == "config.unset" || method == "settings.set" || method == "settings.unset") {
    auto record = typed_params<model::SetParams>(params);
    return record && names_plugin_setting(record->key);
  }
  return false;
}

bool refused_on_socket(std::string_view method) {
  // settings.git_check stores the program every later git run starts.
  return method == "settings.set" || method == "settings.unset" || method == "settings.integration.enable" ||
         method == "settings.git_check";
}

}  // namespace zenip::server::api
