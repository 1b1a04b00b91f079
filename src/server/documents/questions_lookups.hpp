#pragma once
// Questions blocks in the pages of a book as the questions and the waits read them:
// a page rendered afresh, its block found by id or key, and the conversation in which
// an agent talks about a page, to which the page's answers belong. No lock is held
// while files are read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/documents/document.hpp"
#include "model/pages/page.hpp"

namespace zenip::server {

class ServerState;
struct Store;

// The page of an open book, rendered afresh from the cached book. Fails "<id> has no
// page `key`" when the book has no such page.
model::PageView render_book_page(ServerState& state, const model::Document& document, std::string_view page);

// The file a rendered page shows (a linked page's target, else its own file).
std::filesystem::path page_file(const model::PageView& view);

// The text of the first questions block of the page whose key or id is `name`.
std::optional<std::string> page_questions_block_text(const model::PageView& view, std::string_view name);

// The conversation about a page of the document in which an agent spoke last, and
// that agent's name; a delegate working in another open thread sends it there.
struct PageConversation {
  std::string thread;
  std::optional<std::string> agent;
};
std::optional<PageConversation> find_page_conversation(const Store& store, const model::Document& document,
                                                       std::string_view page);

// Whether a conversation is open, of the document, and not only about archived pages.
bool is_live_document_thread(const model::Document& document, const model::Comment& thread);

}  // namespace zenip::server
