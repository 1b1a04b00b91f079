#pragma once
// Loading a book: a folder of markdown pages (or one page file, whose folder is then the
// book) into a Book. The one place where the pieces meet: the book file, the page and
// folder walks, linked pages, every page read and rendered once, the archive, the
// order of pages and folders, the home page and title, the glossary and the templates.
//
// Loading never fails: what cannot be read is left out or read as empty, and every
// problem worth telling is a diagnostic (no line) in the outline's `diagnostics`. A
// book is bounded: each folder is walked once, whatever links lead to it, and a walk
// stops at book_page_limit pages or plugin::walk_folder_limit folders with a warning
// naming the limit. The one exception to never failing: a load whose caller has gone
// stops with cancel::Cancelled (core/cancel.hpp).
//
// Pages are read and rendered in parallel; the result is the same for any number of
// threads (same order, same fields, same diagnostics). A load may reuse the renderings
// of an earlier load for pages whose files and book-wide link lookups are unchanged,
// and their link maps while the book's pages and the files those links name are
// unchanged too, which gives the same book as rendering them again.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/book.hpp"
#include "format/format.hpp"
#include "git/choice.hpp"
#include "render/fence_block.hpp"

namespace zenip::book {

struct BookLoadInputs {
  // The registered diagram formats, handed to page rendering; none: no fence or file is
  // a diagram. Must outlive the load.
  const format::FormatRegistry* formats = nullptr;
  // The block plugins' fence names, handed to page rendering.
  std::vector<render::BlockPluginFences> block_plugins;
  // Threads for reading and rendering pages; 0: one per core.
  std::size_t threads = 0;
  // The plugin registry's change counter, read without a lock; a cached book is loaded
  // again when it moved. None: 0.
  const std::atomic<std::uint64_t>* plugin_generation = nullptr;
  // Registers the book's plugin folders (its zenip.toml's `plugins`, joined to the book
  // folder, in order) and gives what the book draws with; problems go to the book's
  // diagnostics. None: the book's plugin list stays empty and only `block_plugins` draw.
  std::function<std::vector<model::PluginInfo>(const std::vector<std::filesystem::path>&,
                                               std::vector<model::Diagnostic>&)>
      register_plugins;
  // The page whose answer the load is made for, when it is made for one: a large page of
  // that id is rendered as the answer renders it (its HTML, the document's addresses, the
  // branch link check), and that rendering is kept for the answer to take
  // (render/rendering_memo.hpp) instead of rendering the page again. `git` is the git
  // choice its branch links are checked by.
  struct AnswerPage {
    std::string document;
    std::string page;
    std::shared_ptr<const git::GitChoice> git;
  };
  std::optional<AnswerPage> answer;
  // The checksums of the pages' pictures kept between loads and renderings (a server's
  // features keep them); none: each picture is read at each rendering. Must outlive the
  // load.
  render::PictureChecksums* picture_checksums = nullptr;
};

// `base` followed by the fences of the plugins in `plugins` that are no built-in kind.
std::vector<render::BlockPluginFences> with_book_plugins(std::vector<render::BlockPluginFences> base,
                                                         const std::vector<model::PluginInfo>& plugins);

// What a load kept of its page renderings for the next load of the same root.
struct PageRenderings;

struct LoadedBook {
  Book book;
  std::shared_ptr<const PageRenderings> renderings;
  std::size_t rendered = 0;  // pages rendered by this load; the others were reused
};

// Loads the book at `root`. Blocks the calling thread while it reads files.
Book load_book(const std::filesystem::path& root, const BookLoadInputs& inputs);

class KnownChanges;

// The same, reusing what `earlier` (a load of the same root, or none) rendered for pages
// whose files did not change, and keeping this load's renderings. With `known` (what a
// file watcher covering the book reported since `earlier`, having missed nothing), the
// files inside the book's folder tree that it does not touch are taken as unchanged
// without asking the file system, and the folders are not walked again while only the
// texts of known pages changed.
LoadedBook load_book_reusing(const std::filesystem::path& root, const BookLoadInputs& inputs,
                             const PageRenderings* earlier, const KnownChanges* known = nullptr);

// The book `earlier_book` (of `root`, with `earlier` its renderings) brought up to date
// in place, when `known` (a watcher covering the book, having missed nothing) names only
// texts of its pages, and those pages stand alone (no linked page, no view, each id
// once) and keep their order, their files and the folders they use: those pages (and
// any page whose rendering reads them) are rendered again, the rest of the book is
// shared or copied as it was. Gives what load_book_reusing would; none when the
// changes reach further, and the caller loads.
std::optional<LoadedBook> update_book(const std::filesystem::path& root, const BookLoadInputs& inputs,
                                      const Book& earlier_book, const std::shared_ptr<const PageRenderings>& earlier,
                                      const KnownChanges& known);

}  // namespace zenip::book
