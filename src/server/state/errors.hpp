#pragma once
// The messages with which state operations refuse a request that names something the
// state does not hold. Each has one builder, so the same failure reads the same in
// every handler; the method layer answers them with its general code for failed
// operations. Numbers that count places (steps, blocks) are given from 0 and shown
// from 1.
#include <cstddef>
#include <string_view>

#include "core/error.hpp"

namespace zenip::server {

Error unknown_document_error(std::string_view document);
Error unknown_comment_error(std::string_view thread);
Error no_message_error(std::string_view thread, std::string_view message);
Error no_reply_error(std::string_view thread, std::string_view reply);
Error no_such_message_block_error(std::string_view info_word);
// The review methods' wording: "{} has no message {}".
Error has_no_page_error(std::string_view document, std::string_view page);
Error archive_has_no_page_error(std::string_view document, std::string_view page);
Error no_page_to_embed_error(std::string_view page);
Error name_block_to_embed_error(std::string_view page);
Error no_block_key_or_heading_error(std::string_view page, std::string_view block, std::string_view document);
Error target_block_missing_error(std::string_view page, std::string_view block, std::string_view document);
Error page_does_not_read_error(std::string_view page);
Error shows_no_picture_error(std::string_view page, std::string_view picture);
Error no_picture_for_marks_error(std::string_view thread);
Error bound_to_no_conversation_error(std::string_view agent);
Error no_questions_block_error(std::string_view thread, std::size_t block_index, std::string_view message);
Error questions_block_error(std::string_view block, std::string_view reason);
Error book_has_no_page_error(std::string_view book, std::string_view page);
Error run_has_no_step_error(std::string_view run, std::size_t step_index);
Error belongs_to_no_session_error(std::string_view document);
Error no_diagram_file_error(std::string_view document, std::string_view diagram);
Error cannot_read_error(std::string_view file);
Error no_plugin_error(std::string_view plugin);

}  // namespace zenip::server
