#pragma once
// `plugin new`: writes a working plugin to start from into a new or empty folder (the
// manifest, a server half for Node, a browser half, its style sheet and a README),
// reads its manifest back, and says what to do next. Needs no server, registers nothing.
#include <filesystem>
#include <optional>
#include <string>

#include "plugin/plugin_answer.hpp"

namespace zenip::plugin {

// The id defaults to the folder's name in lower case, the fence to the id. Fails with
// "<dir> exists and is not empty", the listing's or the writing's error ("creating
// <dir>", "writing <file>"), or the manifest reader's message (the files stay).
ScaffoldResult scaffold_plugin(const std::filesystem::path& dir, const std::optional<std::string>& id,
                                     const std::optional<std::string>& fence);

}  // namespace zenip::plugin
