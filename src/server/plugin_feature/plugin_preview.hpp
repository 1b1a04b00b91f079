#pragma once
// `plugin.preview`: one example block of a plugin the document's book uses, drawn by
// the plugin, for the page editor's insert menu. The source is the example of the
// plugin's `[[blocks]]` entry for the fence, else the first such block in the book.
#include "model/shared/plugin.hpp"
#include "model/settings/settings_params.hpp"

namespace zenip::server {

class ServerState;

// Fails (to be answered `not_found`) with "unknown document `x`", "<id> is a diagram,
// not a book of pages", "no plugin of this book draws ```x", "no plugin `x` is
// installed" or "```x has no example and the book has no such block yet". A plugin
// that cannot draw is no failure: the block carries `error` or `trust`. Blocks the
// calling thread (blocking pool).
model::PluginRender render_plugin_preview(ServerState& state, const model::PluginPreviewParams& params);

}  // namespace zenip::server
