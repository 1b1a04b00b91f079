#pragma once
// The reviews' operations that messages on lines of a review call (writing the page's
// `Conversation`, noting the head as read), handed to the conversations, which stand
// below the reviews, as the server's Features are made.
#include "server/conversations/review_lines.hpp"

namespace zenip::server {

ReviewPageWrites server_review_page_writes();

}  // namespace zenip::server
