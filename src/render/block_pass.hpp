#pragma once
// The page's block pass: a page's text in, its RenderedPage out. The text is parsed
// once into events and cut into top-level blocks, each item of a top-level list a
// block of its own (wrapped in a one-item list that keeps the page's numbering), and
// each block is rendered by `render_page_html`. On the way it counts the task boxes and
// collects the checklists (top-level lists holding task boxes). After the walk it
// places the blocks of column groups and checks the `cols` comments above tables.
// Every problem is a warning with a line; the pass never fails.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.hpp"
#include "render/fence_block.hpp"
#include "render/page_paths.hpp"
#include "render/page_render.hpp"

namespace zenip::render {

struct PageSource {
  std::string_view text;             // the whole page file, front matter included
  std::filesystem::path file_path;   // its folder resolves the page's relative links
  std::filesystem::path root;        // the book's folder
  std::string document;              // the document that shows the book; empty for a book on its own
  const LinkLookups* lookups = nullptr;
  // When given, the page ids the page's links asked `lookups` about, with their answers.
  std::vector<AskedPageId>* asked_page_ids = nullptr;
  // Whether a file name's extension (after its last ".", ASCII lower case, empty when it
  // has none) is a diagram format's: such files are diagrams, not downloads.
  std::function<bool(std::string_view extension)> is_diagram_extension;
  std::function<std::optional<std::string>(std::string_view)> link_check;
  // The book's diagram formats (none: no fence is a diagram) and block plugins, which
  // decide what a fenced block is; the registry must outlive the pass.
  const format::FormatRegistry* formats = nullptr;
  std::vector<BlockPluginFences> block_plugins;
  // Set for a page file too large to show (over the loader's size limit): its warning, which
  // becomes the page's one block (and a warning of the page) instead of its text.
  std::optional<std::string> oversized;
  // A leading "---" block read as front matter (a page's), or as Markdown (a message's).
  bool front_matter = true;
  // See RenderContext::raw_html_as_text.
  bool raw_html_as_text = false;
  // See RenderContext::html.
  bool html = true;
  // Whether a large text's parse is kept for the next rendering of it (parse_memo.hpp):
  // off where the whole rendering is kept instead (rendering_memo.hpp).
  bool keep_parse = true;
  // Runs `work(i)` for every i below `count`, on several threads where it may, and
  // returns when all are done. Given, a large page's paragraphs are written on them
  // after the walk (the link check and the diagram test must then take calls from
  // several threads); none: each block is written on this thread as it comes.
  std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)> parallel;
  // See RenderContext::picture_checksums; must outlive the pass.
  PictureChecksums* picture_checksums = nullptr;
};

RenderedPage read_columns(const PageSource& source);

}  // namespace zenip::render
