#pragma once
// `plugin.list`: what can draw blocks into pages: the built-in kinds, the installed
// plugins and, with a book, the plugins its zenip.toml names, with their problems.
#include <optional>
#include <string>

#include "model/shared/plugin.hpp"

namespace zenip::server {

class ServerState;

// `document`: an absolute path of a book folder or of a file in one, or a document's
// id or path. The answer: `plugins`, `problems` (the book file's warnings first) and,
// with a book, `book`. Fails "`x` is neither a book on disk nor a document" or "<id> is
// a diagram, not a book of pages". Reads files: call it on the blocking pool.
model::PluginListing handle_plugin_list(ServerState& state, const std::optional<std::string>& document);

}  // namespace zenip::server
