#pragma once
// A loaded book: a folder of markdown pages the server shows as one document. Loading
// (book_load.hpp) builds it whole; the book cache (book_cache.hpp) shares it read-only
// behind a shared pointer until a file it was built from changes. Nothing changes a
// Book after loading: an edit writes the file and the next request gets a new Book,
// made from the previous one in place when only texts of its pages changed
// (update_book) and loaded anew otherwise. A book made in place shares the records of
// the pages it did not change with the book it was made from (SharedList), so its cost
// follows the change, not the book.
//
// A plain record: later parts of the book layer add their fields here.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "book/page_link_targets.hpp"
#include "core/shared.hpp"
#include "core/shared_list.hpp"
#include "model/pages/book_outline.hpp"
#include "model/questions/question.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

using BookOutline = model::BookOutline;
using Page = model::PageEntry;
using PageProgress = model::TaskCount;

// A questions block of a page that still waits for the human: it reads, is not
// closed and has at least one open question.
struct OpenQuestionsBlock {
  std::string page;  // the page's key
  std::string key;   // the block's key within the page
  model::QuestionsBlockSummary summary;
  bool operator==(const OpenQuestionsBlock&) const = default;
};

// The `order` a page file's front matter gives a new page's order to follow
// (front_matter_order, new_page.hpp), as the load read it; not `known` when the load did
// not read the text (too large, not UTF-8), which is then read again when needed.
struct PageFileOrder {
  bool known = false;
  std::optional<std::int64_t> order;
  bool operator==(const PageFileOrder&) const = default;
};

// A page's key, its parent's and its folder's (its `section`), hashed (page_shapes.hpp);
// 0 for a parent or folder it has none of.
struct PageShape {
  std::uint64_t id = 0;
  std::uint64_t parent = 0;
  std::uint64_t section = 0;
  bool operator==(const PageShape&) const = default;
};

// What links are resolved against when a book's page is shown (see page_paths.hpp).
struct PageLookups {
  render::LinkLookups links;
  bool operator==(const PageLookups& other) const {
    return links.page_ids == other.links.page_ids && links.archived_ids == other.links.archived_ids &&
           links.linked_files == other.links.linked_files;
  }
};

struct Book {
  Book() = default;
  Book(const Book&) = default;
  Book(Book&&) noexcept = default;
  Book& operator=(const Book&) = default;
  Book& operator=(Book&&) noexcept = default;
  // Frees a large book's pages on the work pool's threads (book.cpp).
  ~Book();

  // What the clients see of the book.
  BookOutline outline;
  // The open questions blocks of the pages, in book order, then page order.
  std::vector<OpenQuestionsBlock> open_questions;
  // The book's folder: the path given to the loader when it is a folder, else its
  // parent (empty when it has none).
  std::filesystem::path dir;
  // The book file's `repo`, unchanged.
  std::optional<std::string> repo;
  // For each `[[properties]]` entry with a `file_into` table (of folders inside the
  // book), its name and the table, in the book file's order.
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> file_into;
  // The files outside `dir` whose changes must reload the book: linked pages' targets,
  // plugin manifests, resources' local files, and the files pages embed or refer to.
  std::vector<std::filesystem::path> files;
  // Files inside `dir` that pages embed or refer to but the folder's change stamp does
  // not see (beside a single page opened as a book, or in hidden or build folders);
  // the cache stamps them with `files`.
  std::vector<std::filesystem::path> unwalked_files;
  // The folders whose files the book uses, sorted: the book's folder, the folder of
  // each page and of each book folder, and the folders of the files pages show, embed,
  // refer to or link to. A change to any other file that is no page and no folder
  // leaves the book as it is (the file watcher goes by it).
  std::vector<std::filesystem::path> used_folders;
  // For each page of `outline.pages`, in the same order: the files the links of its own
  // file's text lead to, as moving pages reads them (normalized absolute paths, sorted,
  // each once; see link_targets.hpp). Who links to a file is found here without reading
  // every page. Read from each page's file when first asked for (see page_link_targets.hpp).
  SharedList<PageLinkTargets> link_targets;
  // For each page of `outline.pages`, in the same order: its file's `order` as making a
  // new page reads it, so that making one needs no read of every page of its folder.
  std::vector<PageFileOrder> page_orders;
  // For each page of `outline.pages`, in the same order: its shape, so that finding a
  // page by key or file, its sub pages or a folder's top-level pages reads a few bytes a
  // page, not every page's record.
  std::vector<PageShape> page_shapes;
  // The page ids, the ids archived pages had and the linked pages' files, made from
  // `outline` once per load: showing a page or checking a watch needs them, and making
  // them walks every page. A book updated in place for changed texts shares them.
  Shared<PageLookups> page_lookups;
  // How many threads made the pages (0: one per core). The pages are freed on as many:
  // memory one thread allocated, freed from several at once, only queues them on its
  // allocator's lock. Not part of what the book holds, so books compare without it.
  struct MadeOnThreads {
    std::size_t count = 0;
    bool operator==(const MadeOnThreads&) const { return true; }
  } made_on_threads;
  bool operator==(const Book&) const = default;
};

}  // namespace zenip::book
