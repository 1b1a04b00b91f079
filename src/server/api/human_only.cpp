#include "server/api/human_only.hpp"

#include <optional>

#include "model/agents/control_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/settings/settings_params.hpp"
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

// The rules of the methods whose calls decide on the human's behalf for some values
// only (Caller::human_when in the catalogue).
bool human_for_values(const methods::Method& method, const json::value& params) {
  if (&method == &methods::agent_control) {
    auto record = typed_params<model::ControlParams>(params);
    return record && gives_full_access(record->permission);
  }
  if (&method == &methods::agent_start) {
    auto record = typed_params<model::AgentStartParams>(params);
    return record && gives_full_access(record->permission);
  }
  // config.set, config.unset, settings.set, settings.unset.
  auto record = typed_params<model::SetParams>(params);
  return record && names_plugin_setting(record->key);
}

}  // namespace

bool is_human_only_method(std::string_view method, const json::value& params) {
  const methods::Method* entry = methods::find_method(method);
  if (entry == nullptr) return false;
  switch (entry->caller) {
    case methods::Caller::anyone:
      return false;
    case methods::Caller::human:
      return true;
    case methods::Caller::human_when:
      return human_for_values(*entry, params);
  }
  return false;
}

bool refused_on_socket(std::string_view method) {
  const methods::Method* entry = methods::find_method(method);
  return entry != nullptr && entry->pages_only;
}

}  // namespace zenip::server::api
