#pragma once
// Live blocks: what a rendered page shows beyond its file. Rendering gives each block
// only what the page says; before the pages see it, the blocks whose fence word names a
// built-in live kind (embed, queue, setup, questions, http) or a plugin get their content,
// and the pictures plugin blocks draw become diagrams of the page.
//
// Filling never fails: what fails for one block is written into that block (mostly as
// its `error`), and the blocks after it are still filled. It changes only the page it is
// given: no store record, no file, no event. It reads files and takes the state lock
// only inside its lookups, so it runs on the blocking pool.
#include <optional>

#include "model/pages/page.hpp"

namespace zenip::server {

class ServerState;
struct EmbedSource;

// Fills the page's live blocks in page order, then its questions blocks, then adds the
// plugin pictures. `nested`: the page is a part shown by an embed, so an embed inside it
// is resolved but not expanded (embedding goes one level deep). `known`: the page's
// document and book when the caller has looked them up already (an embed filling its part).
void fill_live_blocks(ServerState& state, model::PageView& page, bool nested = false,
                      const std::optional<EmbedSource>* known = nullptr);

// The SVG pictures in the HTML of plugin blocks (Figma's excepted), appended to the
// page's diagrams as "<lang>-<n>", n counting per fence word over the page from 1.
void add_plugin_pictures(model::PageView& page);

// A `setup` block's data: `step`, the value of its first `step:` line with one (cut at
// "#", trimmed; null when none), and `acts`, whether the book is the tour's.
json::value setup_block_data(std::string_view source, bool tour_book);

}  // namespace zenip::server
