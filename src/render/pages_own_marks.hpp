#pragma once
// The names the pages use for their own places and controls in and around a page's
// HTML: the blocks, the conversations' marks and parts, the messages, the folders and
// every other state they keep in data attributes, and the class names of their own
// controls (conversations, questions, permissions). Raw HTML in a page takes none of
// them, or it would pass for one of the pages' places (a block, a conversation's mark)
// or controls (the Conversations button) that the pages find by these names.
#include <string_view>

namespace zenip::render {

// Whether an attribute name, in lower case, is a data attribute the pages use.
bool is_pages_own_data_attribute(std::string_view name);

// Whether a class name is one of the pages' own (`zc-`, `zq-` and `zp-` ones).
bool is_pages_own_class(std::string_view name);

}  // namespace zenip::render
