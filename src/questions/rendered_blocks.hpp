#pragma once
// The questions blocks of a rendered page: which blocks they are, and which one an id
// names.
#include <optional>
#include <string>
#include <string_view>

#include "model/pages/page.hpp"

namespace zenip::questions {

// A block drawn by the questions plugin from a ```questions fence.
bool is_questions_block(const model::PageBlock& block);

// The key of the first questions block of the page whose id, or key when it has none,
// equals `name`; none when there is none.
std::optional<std::string> questions_block_key_by_id(const model::PageView& view, std::string_view name);

}  // namespace zenip::questions
