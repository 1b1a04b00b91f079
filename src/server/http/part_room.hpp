#pragma once
// The height a block of a page the server draws in parts will take once the browser lays
// it out in the column's widest width (the pages' default): what a part not yet laid out
// keeps as its room, so that the page's length, its scroll bar and a far heading's place
// stand about where they will stay.
#include <functional>
#include <optional>
#include <string_view>

#include "core/picture_size.hpp"
#include "model/pages/page.hpp"

namespace zenip::server::http {

// `diagram`: the block's diagram, when it draws one the page knows; `picture_size`: the
// size of a picture of the book's own by its address, none where it is not known.
int block_room(const model::PageBlock& block, const model::DiagramEntry* diagram,
               const std::function<std::optional<zenip::PictureSize>(std::string_view address)>& picture_size);

}  // namespace zenip::server::http
