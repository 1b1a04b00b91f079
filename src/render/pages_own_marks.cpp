/*
 * Answers two yes-or-no questions about names met in raw HTML: whether a data attribute, and
 * whether a class, belongs to the pages themselves. Attributes are looked up in a fixed sorted
 * table of whole names, while classes are told by prefix alone, so a new class under a known
 * prefix needs no change here but a new attribute needs an entry in the table. Both tests compare
 * bytes exactly, keep no state and can be called in any order.
 */
#include "render/pages_own_marks.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace zenip::render {

namespace {

// The names after "data-" of every data attribute the pages and the server's HTML for
// them use, in byte order (a test keeps the list whole against the sources).
constexpr std::string_view own_data_names[] = {
    "add-book", "add-folder", "add-parent", "agent", "app", "archived-folder", "area", "ask", "ast", "at",
    "attachment", "author", "badges", "before-stop", "binary", "block", "block-id", "block-key", "box", "boxes",
    "broken", "card-place", "chat-font", "check", "chip", "column", "comment", "contents", "conversation",
    "conversation-open", "conversation-view", "date", "delete", "delete-folder", "diagram", "dir", "document",
    "done", "drag-region", "dragging", "drawer", "drawn", "drop", "drop-over", "drop-value", "editor",
    "embedded-block", "empty", "enabled", "end", "error", "exchange", "face", "failed", "far", "favorite",
    "favorite-child", "favorite-row", "fence", "fetching", "field", "first", "first-mark", "fit", "fitted",
    "float-dock", "float-held", "focus", "focus-views", "fold-default", "folded", "folder", "folder-archive",
    "folder-delete", "folder-favorite", "folder-more", "folder-move", "folder-rename", "folder-rename-dir",
    "following", "format", "found", "git", "global", "glossary", "greet", "group", "heading", "heard", "height-key",
    "highlighted", "html-place", "in-book", "index", "input", "integration", "kept", "key", "kind", "label", "lang",
    "layout", "ligatures", "line", "link-file", "linked", "lit", "live", "loaded", "mark", "mark-under",
    "menu-open", "message", "messages", "mode", "more", "motion", "move-failed", "move-list", "move-page",
    "move-to", "moves", "n", "name", "narrow-menu", "nav-section", "near", "new-folder", "new-subfolder", "next",
    "node", "node-id", "number", "offer", "ok", "on", "option", "origin", "out", "overdue", "page", "page-font",
    "part", "path", "phase", "picture", "place", "place-current", "place-named", "plugin", "plugin-picture",
    "progress", "pull", "question", "questions", "queue", "rank", "reading", "ready", "rename", "rename-file",
    "rendered", "request", "resource", "resource-edit", "resource-more", "restore", "restore-archived",
    "restore-folder", "result", "review", "reviewer", "role", "rows", "run", "section", "see-through", "seq",
    "served", "served-document", "served-page", "session", "sessions", "setting", "shortcuts", "shown", "side",
    "sign", "sort", "source", "start", "state", "status", "step", "steps", "swatch", "switch", "tab", "tabbing",
    "task", "template", "term", "theme", "thread", "thread-document", "thread-name", "threads", "tight", "token", "tone",
    "tool", "touched", "type", "typing", "ui", "url", "value", "view", "widths", "wrap", "zenip-part", "zoom",
};

}  // namespace

// Binary search works only while the table stays in byte order, where "-" sorts before the
// letters: "thread-name" comes ahead of "threads". An entry put in the wrong place can make
// lookups miss it or its neighbours.
bool is_pages_own_data_attribute(std::string_view name) {
  if (!name.starts_with("data-")) return false;
  // Drops the five characters of "data-", since the table holds names without it: "data-block-id"
  // is looked up as "block-id", and "data-block-idx" matches nothing because the whole rest must
  // be equal.
  name.remove_prefix(5);
  return std::binary_search(std::begin(own_data_names), std::end(own_data_names), name);
}

// The hyphen is part of the prefix, so "zc-button" is taken and "zcbutton" is not. It tests one
// class name, so a class attribute listing several has to be split before the call.
bool is_pages_own_class(std::string_view name) {
  return name.starts_with("zc-") || name.starts_with("zq-") || name.starts_with("zp-");
}

}  // namespace zenip::render
