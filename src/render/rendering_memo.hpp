#pragma once
// A large page's whole rendering, handed from the book's load to the page's answer.
// Opening a page of a book not loaded yet renders the page twice in a row: once while
// the book loads (for its facts) and once for the page's answer (with its HTML). A load
// made for that answer renders the asked page as the answer would, keeps the result
// here, and the answer takes it instead of rendering the same text again.
//
// One rendering is kept at a time, and only for texts of at least
// `kept_parse_min_bytes`: a rendering holds several times its text in memory. It is
// handed out once, to a rendering of the very same source: the same text (every
// byte), files, document, link lookups (by content), formats and block plugins, with
// the same options, and the same `checks`, the callers' name for what their link check
// checks against. The callers' diagram test must follow from the formats, and their
// link check from `checks`. Thread-safe.
#include <optional>
#include <string_view>

#include "render/block_pass.hpp"

namespace zenip::render {

// Whether a rendering of this source is worth keeping (a large text, not too large to show).
bool worth_keeping_rendering(const PageSource& source);

// Keeps `page`, the rendering of `source`, in place of the one kept before.
void keep_rendering(const PageSource& source, std::string_view checks, RenderedPage page);

// The kept rendering of this very source (see above), which is then no longer kept;
// none when the one kept is of another source, or there is none.
std::optional<RenderedPage> take_kept_rendering(const PageSource& source, std::string_view checks);

}  // namespace zenip::render
