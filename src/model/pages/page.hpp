#pragma once
// A rendered page of a book: its entry from the book outline, then the page cut into
// keyed blocks, its diagrams, table of contents, task lists, findings, markdown text
// and the pull requests its properties name. The answer of `page.get`; `embed.fill`
// answers with lists of the same blocks and diagrams. Only written.
//
// A block's key is its heading's slug, a slash and a number ("architektur/2"); a
// task's key is its list's key, a slash and the task's number ("plan/1").
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/boxed.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "model/pages/book_outline.hpp"
#include "model/shared/code_lines.hpp"
#include "model/shared/diagram.hpp"
#include "model/shared/plugin.hpp"
#include "model/reviews/pull_card.hpp"

namespace zenip::model {

enum class BlockKind { heading, paragraph, list, table, code, quote, rule, html, footnote, diagram, plugin, image, audio, video };
const record::Enum& describe(record::Tag<BlockKind>);

// Where a block inside a columns layout stands.
struct ColumnPlace {
  std::uint32_t columns = 0;  // how many columns the layout has
  std::uint32_t column = 0;
  bool operator==(const ColumnPlace&) const = default;
};
const record::Struct& describe(record::Tag<ColumnPlace>);

struct PageBlock {
  std::string key;
  std::optional<std::string> id;  // from the page's `<!-- zenip: id ... -->` comment
  BlockKind kind = BlockKind::paragraph;
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::string html;  // may be empty
  std::string text;
  std::optional<std::uint8_t> level;  // a heading's level, 1 for "#"
  std::optional<std::string> slug;    // the anchor of the block's element
  std::optional<std::string> diagram;  // a DiagramEntry of the same page
  std::optional<PluginRender> plugin;
  std::optional<std::string> checksum;  // compared with an anchored conversation's
  std::optional<std::string> poster;    // a video's poster picture
  std::optional<ColumnPlace> column;
  // A code block whose fence marks or numbers its lines: few do, so it is on the heap
  // (inline it would add a tenth to every block a page renders and keeps).
  Boxed<CodeLines> code_lines;
  bool operator==(const PageBlock&) const = default;
};
const record::Struct& describe(record::Tag<PageBlock>);

// How the pages draw a diagram.
struct RenderOptions {
  std::string engine;
  std::map<std::string, std::string> options;
  bool operator==(const RenderOptions&) const = default;
};
const record::Struct& describe(record::Tag<RenderOptions>);

// A diagram or picture a page shows.
struct DiagramEntry {
  std::string id;
  std::string title;
  std::optional<std::filesystem::path> path;  // for a diagram embedded from a file
  std::string source;
  bool exists = false;
  std::string format;  // mermaid, svg
  std::optional<std::string> kind;
  DiagramOutline outline;
  RenderOptions render;
  std::string block;  // the key of the block that shows it
  std::uint32_t line = 0;
  std::optional<std::uint64_t> nth;  // among a plugin block's pictures, from 0
  bool operator==(const DiagramEntry&) const = default;
};
const record::Struct& describe(record::Tag<DiagramEntry>);

struct TocEntry {
  std::string id;  // the heading's anchor
  std::string text;
  std::uint8_t level = 1;
  bool operator==(const TocEntry&) const = default;
};
const record::Struct& describe(record::Tag<TocEntry>);

struct TaskItem {
  std::string key;
  std::string text;
  bool done = false;
  std::uint32_t line = 0;
  bool operator==(const TaskItem&) const = default;
};
const record::Struct& describe(record::Tag<TaskItem>);

// One task list of a page, keyed by the heading it stands under.
struct Checklist {
  std::string key;
  std::optional<std::string> title;  // that heading's text
  std::uint32_t line = 0;
  std::uint32_t done = 0;
  std::uint32_t total = 0;
  std::vector<TaskItem> items;
  bool operator==(const Checklist&) const = default;
};
const record::Struct& describe(record::Tag<Checklist>);

// The answer of `page.get`: `document_id`, the page's entry keys, then its content.
struct PageView {
  ZENIP_RECORD_MEMBERS(PageView);
  std::string document_id;
  PageEntry entry;
  std::vector<PageBlock> blocks;
  std::vector<DiagramEntry> diagrams;
  std::vector<TocEntry> toc;
  std::vector<Checklist> checklists;
  std::vector<Diagnostic> diagnostics;
  std::string source;
  bool exists = false;
  // Filled where the answer is made.
  std::vector<PagePull> pulls;
  bool operator==(const PageView&) const;
};
const record::Struct& describe(record::Tag<PageView>);

}  // namespace zenip::model

// Their codecs are made in model/pages/page.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BlockKind);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ColumnPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageBlock);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RenderOptions);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiagramEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TocEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TaskItem);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Checklist);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageView);
