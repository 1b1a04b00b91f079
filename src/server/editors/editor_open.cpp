/*
 * Finds the editor for a kind of project from the configuration and opens files in it. Asking for
 * the editor and opening a file share one lookup, so with the same configuration the editor named
 * is the one started.
 */
#include "server/editors/editor_open.hpp"

#include "integrations/find_program.hpp"
#include "integrations/switches.hpp"
#include "server/peek/peek_project.hpp"
#include "settings/home.hpp"
#include "settings/settings.hpp"
#include "settings/home_files.hpp"

namespace zenip::server::editors {
namespace {

ide::EditorInfo editor_for_kind(std::string_view kind) {
  auto lookup = integrations::app_lookup(settings::home_folder() / settings::home_files::icons);
  auto config = settings::load_config();
  return ide::editor_info(lookup, kind, config.editors.value_or(config::EditorsConfig{}));
}

}  // namespace

bool editors_on() {
  try {
    return integrations::integration_enabled(settings::load_config(), "editors");
  } catch (const Error&) {
    return false;
  }
}

ide::EditorInfo handle_editor_info(const model::EditorInfoParams& params) { return editor_for_kind(params.kind); }

ide::EditorInfo handle_editor_open(ServerState& state, const model::EditorOpenParams& params) {
  const auto path = peek::checked_path(params.path);
  const auto project = peek::resolve_peek_project(state, params.root, path);
  // The kind comes from the project found for the path, not from the caller.
  auto info = editor_for_kind(project.kind);
  std::optional<std::uint64_t> line;
  if (params.line) line = *params.line;
  ide::open_in_editor(info, project.root, path, line);
  return info;
}

}  // namespace zenip::server::editors
