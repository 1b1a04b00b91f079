#pragma once
// Peeks sent with a new message: when a conversation is opened or answered with
// references to files, the pages get those files ready to show (at most 8, each file
// once) with the event, so the peek opens at once.
#include <vector>

#include "model/events/event.hpp"
#include "model/documents/peek.hpp"

namespace zenip::server::peek {

inline constexpr std::size_t message_peek_limit = 8;

// For `comment_added` and `comment_replied` only: the new message's file references,
// each read with peek_path in its project; a file that cannot be peeked is left out.
// Reads files: never call it under the state lock.
std::vector<model::FilePeek> message_file_peeks(const model::Event& event);

}  // namespace zenip::server::peek
