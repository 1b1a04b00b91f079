/*
 * Decides whether a change of a setting would send data off the computer and, if so, returns the
 * notice that names the receiver. Agent command keys are judged by the current config, not by the
 * new value: the notice appears while a dictation feature is on and uses that agent. For other
 * keys the catalogue row decides, and its notice comes back once the row, the feature and the
 * value all call for it.
 */
#include "settings/consent.hpp"

#include <fmt/format.h>

#include "settings/catalogue.hpp"
#include "settings/settings.hpp"

namespace zenip::settings {
namespace {

bool dictation_feature_on(const std::optional<bool>& flag) { return flag.value_or(false); }

bool value_needs_consent(std::string_view key, const SettingValue& value) {
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return key == "privacy.external_images" ? v == "load" : !v.empty();
        } else {
          return !v.empty();
        }
      },
      value);
}

}  // namespace

std::optional<std::string> consent_notice(std::string_view key, const SettingValue& value) {
  if (is_agent_command_key(key)) {
    std::string name(agent_name_of(key));
    config::Config config = load_config_or_default();
    config::Dictation dictation = config.dictation.value_or(config::Dictation{});
    // Clean-up is asked first, so an agent that serves both features gets the clean-up notice
    // alone.
    if (dictation_feature_on(dictation.cleanup) && dictation.cleanup_agent == name) {
      return fmt::format("dictation clean-up through the agent {}", name);
    }
    if (dictation_feature_on(dictation.index) && dictation.index_agent == name) {
      return fmt::format("the dictionary through the agent {}", name);
    }
    return std::nullopt;
  }
  const SettingSpec* spec = setting_spec(key);
  if (spec == nullptr || !spec->sends) return std::nullopt;
  if (spec->kind == SettingKind::agent) {
    config::Dictation dictation = load_config_or_default().dictation.value_or(config::Dictation{});
    // Any agent row with a notice other than the clean-up one is tied to the index flag.
    bool used = key == "dictation.cleanup_agent" ? dictation_feature_on(dictation.cleanup)
                                                 : dictation_feature_on(dictation.index);
    if (!used) return std::nullopt;
  }
  if (!value_needs_consent(key, value)) return std::nullopt;
  return spec->sends;
}

}  // namespace zenip::settings
