#pragma once
// Fenced and indented code blocks of a page. The word after the fence decides what a
// block is: a diagram written in place (a language a diagram format answers to, by id
// or file extension), a plugin block (a fence name a block plugin registered), or code
// to show. Diagram fences are numbered per page and named by their title when they
// have one; code keeps its text, and the fence's "title" and "source" attributes are
// carried onto its HTML as data attributes. What the fence says of the code's lines
// (where they start, marks, notes, diff) goes into the block's `code_lines`.
//
// Nothing here fails: a diagram whose text yields no title is simply numbered.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/format.hpp"
#include "model/pages/page.hpp"
#include "render/events.hpp"
#include "render/page_render.hpp"

namespace zenip::render {

// A block plugin and the fence names it registered.
struct BlockPluginFences {
  std::string plugin;
  std::vector<std::string> fences;
};

// The test `classify_fence` of a book: the language ASCII lower-cased, matched against
// each format's id and extensions in registry order, then each plugin's fence names in
// order; else code. The registry must outlive the function.
std::function<FenceClass(std::string_view)> fence_classifier(const format::FormatRegistry& formats,
                                                             std::vector<BlockPluginFences> plugins);

// The first word of an info string: up to the first white space, "," or "{".
std::string_view fence_language(std::string_view info);

// The title of a Mermaid text's front matter ("---" lines, "title: ..."), quotes stripped.
std::optional<std::string> mermaid_fence_title(std::string_view source);

// An SVG text's accessible name (its first "title" child, else its aria-label); none
// when it does not read as XML.
std::optional<std::string> svg_source_title(std::string_view source);

// The "title" and "source" pairs of an info string, in the order written: after the
// language word, each "=" ends a key (the text before it, trimmed, bare words and
// all) and starts a value, quoted with " or ' (an unclosed quote runs to the end) or
// running to the next white space; empty values are left out.
std::vector<std::pair<std::string, std::string>> fence_attributes(std::string_view info);

// The start, marks, notes and diff the info string gives its block's lines; none when
// it gives no mark, no note and no diff.
std::optional<model::CodeLines> code_lines(std::string_view info);

// "<pre data-...><code class=\"language-...\">code</code></pre>\n", all escaped.
std::string code_block_html(std::string_view language, const std::vector<std::pair<std::string, std::string>>& pairs,
                            std::string_view code);

// "&", "<", ">" and '"' as character references; "'" stays.
std::string escape_html(std::string_view text);

// Fills `block` (its key and lines already set) from a code block's events; a diagram
// fence also appends its entry to the page's diagrams.
void fence_block(std::span<const Event> events, RenderedPage& page, RenderState& state, const RenderContext& context,
                 model::PageBlock& block);

}  // namespace zenip::render
