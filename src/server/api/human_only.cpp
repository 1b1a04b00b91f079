#include "server/api/human_only.hpp"

#include <algorithm>
#include <initializer_list>

#include "core/record.hpp"
#include "model/agents/control_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/settings/settings_params.hpp"

namespace zenip::server::api {

namespace {

// Whether the one member that decides holds exactly that text, read from the params
// as the method's record places it (by key, or by position in the array form). Only
// that member is looked at: a call that also lacks a member the handler needs is still
// refused as the human's, rather than answered with the handler's complaint.
template <class T>
bool member_is(const json::value& params, std::string_view key, std::initializer_list<std::string_view> texts) {
  const json::value* given = record::given_field<T>(params, key);
  if (given == nullptr || !given->is_string()) return false;
  const std::string_view text = given->get_string();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The rules of the methods whose calls decide on the human's behalf for some values
// only (Caller::human_when in the catalogue): full access for an agent, the plugin settings.
bool human_for_values(const methods::Method& method, const json::value& params) {
  if (&method == &methods::agent_control) return member_is<model::ControlParams>(params, "permission", {"full"});
  if (&method == &methods::agent_start) return member_is<model::AgentStartParams>(params, "permission", {"full"});
  // config.set, config.unset, settings.set, settings.unset.
  return member_is<model::SetParams>(params, "key", {"plugins.book", "plugins.trusted"});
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
