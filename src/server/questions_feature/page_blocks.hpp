#pragma once
// Writing a questions block's new text between its own fence lines in the page file,
// merged with what changed on disk meanwhile. Finding the block and the page's
// conversation is documents/questions_lookups.hpp.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "merge/merge.hpp"
#include "model/documents/document.hpp"

namespace zenip::server {

class ServerState;

struct WrittenBlock {
  std::string text;  // the block's inner text as written, line ends as in the file
  std::vector<merge::Conflict> conflicts;
  std::filesystem::path file;
};

// Writes `text` between the fence lines of the page's block `block_key`: merged with
// the block on disk when that is not `base` any more, CRLF when the file has it, and
// saved as the server's own write. Fails "page `p` has no block `k`", "block `k` is
// not where the page says", "block `k` is not a fenced block at the start of its
// lines; edit it in the page", "cannot read <path>". The one block writer of the
// pages (document_saves::rewrite_page_block): clashes of a merge with a write that lands while
// it works count too.
WrittenBlock write_block_into_page(ServerState& state, const model::Document& document, std::string_view page,
                                   std::string_view block_key, std::string_view base, std::string_view text);

}  // namespace zenip::server
