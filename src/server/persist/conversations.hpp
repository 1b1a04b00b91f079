#pragma once
// The migration of the old conversation layout. Old files kept a thread's place on its
// first message (`page`, `diagram`, `anchor`, `position`, `marked`) and, on each reply,
// the regions it marked on a picture and the places it selected. The current layout
// keeps places as numbered references (`refs`) on the comment and on each reply, and
// gives the comment a `context`. The loader converts the parsed file in place, before
// it reads any record, after keeping a backup of the file as read.
//
// References of one thread share one running number from the comment through the
// replies in order; all anchors of one selection share a number.
#include <optional>
#include <string>

#include "core/json.hpp"

namespace zenip::server::persist {

// Converts one element of `comments` in place, with its replies. `document_name`: the
// file name of the comment's document when that is a single file (no book). Fails with
// "a comment is an object", "reading a thread of the old store" or "a reply is an
// object" / "reading a reply of the old store" around the reading's message.
void read_old_thread(json::value& comment, const std::optional<std::string>& document_name);

// Converts the comment and reply copies one stored event carries; the reply gets the
// references and numbers it has within its converted thread. Fails like
// read_old_thread, or with "the reply is in its thread".
void migrate_old_conversations(json::value& event, const std::optional<std::string>& document_name);

}  // namespace zenip::server::persist
