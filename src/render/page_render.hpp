#pragma once
// Rendering one top-level block of a page: its kind, its key (its place under the
// heading above it), its id, its plain text and its HTML, and what it adds to the page
// besides (a heading's slug and table-of-contents entry, the page title, the front
// matter, the layout directives written as comments).
//
// Keys are positions: "top/1" before the first heading, a heading's own key is its
// slug, the blocks under it "slug/1", "slug/2", ... A block added above another under
// the same heading moves the other's key; an id ("<!-- zenip: id name -->" above the
// block or inside it) stays with its block.
//
// The block pass (block_pass.hpp) creates the page, the state and the context and
// calls `render_page_html` once per block; nothing here fails.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "markdown/front_matter.hpp"
#include "model/shared/diagram.hpp"
#include "model/pages/page.hpp"
#include "render/events.hpp"
#include "render/html_writer.hpp"
#include "render/page_paths.hpp"

namespace zenip::render {

// A page while and after it is rendered.
struct RenderedPage {
  markdown::FrontMatter front_matter;
  std::vector<model::PageBlock> blocks;
  std::vector<model::TocEntry> toc;
  std::vector<model::Diagnostic> diagnostics;     // warnings, with page lines
  std::optional<std::string> first_heading;       // the text of the first level-1 heading
  std::vector<model::Checklist> checklists;
  std::uint32_t tasks_done = 0;
  std::uint32_t tasks_total = 0;
  std::vector<model::DiagramEntry> diagrams;          // fences and diagram files, in page order
  std::vector<std::filesystem::path> shown_files;     // files the page's pictures and players show
};

enum class ColumnDirectiveKind { columns, column, end_columns };

// "<!-- zenip: columns -->", "<!-- zenip: column -->" or "<!-- zenip: end columns -->".
struct ColumnDirective {
  std::uint64_t position = 0;  // how many blocks the page had when it was met
  std::uint32_t line = 0;
  ColumnDirectiveKind kind = ColumnDirectiveKind::columns;
};

// A paragraph whose text and HTML the pass writes after its walk, beside others: they
// read nothing that the blocks before them change (no footnote is in them).
struct DeferredParagraph {
  std::size_t block = 0;                    // its index in the page's blocks
  std::span<const Event> events;            // views into the page's parse
  std::size_t diagnostics_at = 0;           // where its warnings go among the page's
  std::vector<model::Diagnostic> warnings;  // written with it
  std::size_t asked_at = 0;                 // where its links' questions go among the page's
  std::vector<AskedPageId> asked;           // asked with it, when the page's are kept
};

// What one pass over a page carries from block to block.
struct RenderState {
  std::unordered_map<std::string, std::uint64_t> heading_ids;  // base slug -> headings that had it
  std::optional<std::string> section_slug;                     // none before the first heading
  std::uint64_t section_number = 0;
  std::optional<std::string> pending_id;  // from an id comment, for the next block
  std::vector<ColumnDirective> column_directives;
  FootnoteNumbers footnotes;  // one numbering of footnotes for the whole page
  std::uint64_t diagram_count = 0;  // diagram fences met so far; numbers untitled ones
  // False when the page's parse holds no inline raw HTML: then no block holds an id
  // comment of its own, and none is looked for in each block's events.
  bool may_hold_inline_ids = true;
  // False when the page's parse holds no picture: then no paragraph is one picture
  // (a figure, a diagram file, a request, a player), and none is looked at for it.
  bool may_hold_pictures = true;
  // Where the block being rendered puts its paragraph's text and HTML for later, when
  // its events stay in place for the pass (none: written now).
  std::vector<DeferredParagraph>* deferred = nullptr;
  // The blocks the page has had so far, the one being rendered counted: the positions
  // of its column directives. A rendering for the page's other facts keeps fewer of
  // them (see RenderContext::html).
  std::uint64_t blocks_made = 0;
};

// What a fenced block is, by the word after its fence.
struct FenceClass {
  enum class Kind { code, diagram, plugin };
  Kind kind = Kind::code;
  std::string name;  // the diagram format's id, or the plugin's name
  bool operator==(const FenceClass&) const = default;
};

// What a page's blocks are rendered against.
struct PictureChecksums;  // picture_block.hpp

struct RenderContext {
  std::filesystem::path page_folder;  // relative links and pictures resolve against it
  std::filesystem::path root;         // the book's folder
  std::string document;               // the id of the document that shows the book; may be empty
  const LinkLookups* lookups = nullptr;
  // When given, the page ids the links asked `lookups` about, with their answers.
  std::vector<AskedPageId>* asked_page_ids = nullptr;
  // Whether a file name's extension (after its last ".", ASCII lower case, empty when it
  // has none) is a diagram format's: such files are diagrams, not downloads.
  std::function<bool(std::string_view extension)> is_diagram_extension;
  // The caller's check of a link target: a warning text, or none.
  std::function<std::optional<std::string>(std::string_view)> link_check;
  // What a fence language is (see fence_block.hpp); none: every fence is code.
  std::function<FenceClass(std::string_view language)> classify_fence;
  // Raw HTML written as the text it is, for texts typed into a field (a conversation's
  // message) rather than written as a page.
  bool raw_html_as_text = false;
  // Off for a reader of the page's other facts (a book's load): the blocks that write
  // their HTML through block_html are left without it and without their text (a
  // heading's text still titles the page and the contents), no checklist is gathered (the
  // page's task boxes are counted all the same), while their links still ask
  // `lookups` (and `asked_page_ids` learns the answers) as a full rendering's do. Of
  // the blocks, the page keeps only those such a reader reads (kept_for_facts), in
  // page order, with no column places; the rest are rendered into one slot reused.
  bool html = true;
  // What the page's links share (page_link_folder), worked out once for the page; none:
  // each link works it out.
  std::optional<PageLinkFolder> link_folder;
  // The picture checksums kept between renderings, which may be used from several
  // threads at once; none: each picture's file is read at each rendering.
  PictureChecksums* picture_checksums = nullptr;
  // The diagram files the page shows as figures (shown_diagram_files); none: every
  // diagram file a link names counts as shown.
  const std::unordered_set<std::string>* shown_diagrams = nullptr;
};

// Whether a rendering for the page's other facts keeps the block: what its reader reads
// of the blocks is a plugin block's, a player's and a checksum.
bool kept_for_facts(const model::PageBlock& block);

// Renders one block (its events, balanced) into the page; see the header comment.
void render_page_html(RenderedPage& page, std::span<const Event> events, std::uint32_t start_line,
                      std::uint32_t end_line, const RenderContext& context, RenderState& state);

// The plain text of a block: its words joined by single spaces.
std::string block_text(std::span<const Event> events);

// The HTML of a block, its links and pictures pointed at the book's addresses; link
// warnings go to `warnings` at `start_line`.
std::string block_html(std::span<const Event> events, const RenderContext& context, RenderState& state,
                       std::vector<model::Diagnostic>& warnings, std::uint32_t start_line);

// Both of the above into the block (its start line the warnings' line), the events
// measured once for both.
void write_block_text_and_html(std::span<const Event> events, const RenderContext& context, RenderState& state,
                               std::vector<model::Diagnostic>& warnings, model::PageBlock& block);

// Writes the text and HTML of a paragraph whose writing was deferred, into `block`.
void write_deferred_paragraph(DeferredParagraph& paragraph, model::PageBlock& block, const RenderContext& context);

// Whether a comment ("<!-- zenip: ... -->") names an id, and which.
std::optional<std::string> directive_id(std::string_view comment);

}  // namespace zenip::render
