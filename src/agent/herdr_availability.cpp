/*
 * Finds the herdr program afresh on each call and words the reason when it cannot be run; the
 * second function recognises those words again, so both must use the same constants.
 */
#include "agent/herdr_availability.hpp"

#include <fmt/format.h>

#include "agent/herdr.hpp"
#include "core/process.hpp"
#include "settings/detect.hpp"
#include "settings/settings.hpp"

namespace zenip::agent {

std::optional<std::string> herdr_unavailable_reason() {
  const std::optional<std::string> program = herdr_program();
  if (!program) return std::string(herdr_off_reason);
  if (process::find_program(*program)) return std::nullopt;
  // A slash means a path, so "/opt/herdr" gives "herdr is not installed at /opt/herdr"; a bare
  // name gets the install hint.
  if (program->find('/') != std::string::npos) return fmt::format("{} at {}", herdr_missing_lead, *program);
  return fmt::format("{}: `{}`", herdr_missing_lead, settings::herdr_install_hint);
}

bool is_herdr_unavailable_reason(std::string_view text) {
  // The missing reason varies after its lead, so only the start is compared.
  return text == herdr_off_reason || text.starts_with(herdr_missing_lead);
}

}  // namespace zenip::agent
