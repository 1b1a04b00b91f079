#pragma once
// What a page, an embedded part or a message shows of an `http` block before the human
// sends anything: one part per request (what a comment can point at, keyed as the card
// keys its rows) and the runner's findings on the requests. The exchanges themselves are
// not here: the card asks for the place's history and follows `http_sent`.
#include <filesystem>

#include "model/shared/plugin.hpp"

namespace zenip::server {

// `parts` becomes one entry per request, in order: key "req-" + the request's key, label
// its title. When the block carries no `error`, `diagnostics` becomes the findings of
// checking its requests (unknown methods, two requests with one name, variables nothing
// sets), the environments looked up from `page_folder` (or from the folder of the
// request file the block's `data` names, relative to `http_folder`) up to
// `http_folder`. Never fails; touches no state.
void fill_http_block(model::PluginRender& block, const std::filesystem::path& http_folder,
                     const std::filesystem::path& page_folder);

// Only the parts, as `fill_http_block` makes them: what search reads of the block.
void name_http_parts(model::PluginRender& block);

}  // namespace zenip::server
