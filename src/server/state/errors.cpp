/*
 * Turns the names a caller passes into a finished sentence and hands it back as an `Error` by
 * value; nothing is thrown here, so the caller decides how the failure travels. The builders read
 * no state and take no lock, and they print names as given without checking them. The text is
 * formatted into a new string, so the views need to stay valid only for the call.
 */
#include "server/state/errors.hpp"

#include <fmt/format.h>

namespace zenip::server {

Error unknown_document_error(std::string_view document) {
  return Error(fmt::format("unknown document `{}`", document));
}
Error unknown_comment_error(std::string_view thread) { return Error(fmt::format("unknown comment `{}`", thread)); }
Error no_message_error(std::string_view thread, std::string_view message) {
  return Error(fmt::format("`{}` has no message `{}`", thread, message));
}
Error no_reply_error(std::string_view thread, std::string_view reply) {
  return Error(fmt::format("`{}` has no reply `{}`", thread, reply));
}
// The word lands bare in the middle of the sentence, so it has to read well between "no such" and
// "block".
Error no_such_message_block_error(std::string_view info_word) {
  return Error(fmt::format("the message has no such {} block to write", info_word));
}
Error has_no_page_error(std::string_view document, std::string_view page) {
  return Error(fmt::format("{} has no page `{}`", document, page));
}
Error archive_has_no_page_error(std::string_view document, std::string_view page) {
  return Error(fmt::format("the archive of {} has no page `{}`", document, page));
}
Error no_page_to_embed_error(std::string_view page) {
  return Error(fmt::format("no page `{}` in the book to embed", page));
}
// Only the page is filled in; `#<id or key>` is printed literally as a pattern for the user. Page
// `intro` gives `--embed intro#<id or key>`.
Error name_block_to_embed_error(std::string_view page) {
  return Error(fmt::format("name the block to embed, `--embed {}#<id or key>`", page));
}
// The page is passed twice because the suggested command needs document before page, the reverse
// of the parameter order. All three are string views, so a swapped pair still compiles and only
// garbles the message.
Error no_block_key_or_heading_error(std::string_view page, std::string_view block, std::string_view document) {
  return Error(fmt::format("`{}` has no block, key or heading `{}`, `zenip page show {} {}` lists them", page, block,
                           document, page));
}
Error target_block_missing_error(std::string_view page, std::string_view block, std::string_view document) {
  return Error(fmt::format("page `{}` has no block `{}`. `zenip page show {} {}` lists them", page, block, document,
                           page));
}
Error page_does_not_read_error(std::string_view page) {
  return Error(fmt::format("the page `{}` does not read", page));
}
Error shows_no_picture_error(std::string_view page, std::string_view picture) {
  return Error(fmt::format("{} shows no picture `{}`", page, picture));
}
Error no_picture_for_marks_error(std::string_view thread) {
  return Error(fmt::format("conversation {} points at no picture, a reply cannot add marks to it", thread));
}
Error bound_to_no_conversation_error(std::string_view agent) {
  return Error(fmt::format("{} is bound to no conversation", agent));
}
// Index 0 reads "questions block 1"; a caller that has already added one would name the wrong
// block.
Error no_questions_block_error(std::string_view thread, std::size_t block_index, std::string_view message) {
  return Error(fmt::format("`{}` has no questions block {} in `{}`", thread, block_index + 1, message));
}
// Here the block is text printed unchanged, so any counting from 1 is up to the caller.
Error questions_block_error(std::string_view block, std::string_view reason) {
  return Error(fmt::format("questions block {}: {}", block, reason));
}
Error book_has_no_page_error(std::string_view book, std::string_view page) {
  return Error(fmt::format("the book {} has no page `{}`; `zenip page list {}` names them", book, page, book));
}
// Index 2 reads "step 3".
Error run_has_no_step_error(std::string_view run, std::size_t step_index) {
  return Error(fmt::format("run `{}` has no step {}", run, step_index + 1));
}
Error belongs_to_no_session_error(std::string_view document) {
  return Error(fmt::format("{} belongs to no session", document));
}
Error no_diagram_file_error(std::string_view document, std::string_view diagram) {
  return Error(fmt::format("{} has no diagram file `{}`; name it by its path in the book, or by its id with --page",
                           document, diagram));
}
Error cannot_read_error(std::string_view file) { return Error(fmt::format("cannot read {}", file)); }
Error no_plugin_error(std::string_view plugin) { return Error(fmt::format("no plugin `{}` is installed", plugin)); }

}  // namespace zenip::server
