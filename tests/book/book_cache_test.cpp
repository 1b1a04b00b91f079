// The book cache: the same book while nothing changed, a new one after any change that
// matters, and reloads that reuse unchanged pages give the book a full load gives.
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "book/book_cache.hpp"
#include "book/book_load.hpp"
#include "book/known_changes.hpp"
#include "core/record.hpp"
#include "format/format.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

BookLoadInputs cache_inputs(const std::atomic<std::uint64_t>* generation = nullptr) {
  static const format::FormatRegistry formats = format::diagram_formats();
  BookLoadInputs in;
  in.formats = &formats;
  in.plugin_generation = generation;
  return in;
}

// Moves a file's modification time without changing its bytes.
void touch(const std::filesystem::path& path) {
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
}

// The book as written, whole: what a reader of the book sees of it.
std::string written(const Book& book) { return record::to_compact(book.outline); }

// How many pages of `updated` are the very records of `earlier` (shared, not copied).
std::size_t shared_pages(const Book& updated, const Book& earlier) {
  std::size_t shared = 0;
  for (std::size_t i = 0; i < updated.outline.pages.size(); ++i) {
    for (std::size_t j = 0; j < earlier.outline.pages.size(); ++j) shared += updated.outline.pages.shares(i, earlier.outline.pages, j);
  }
  return shared;
}

struct CacheBook {
  TempDir dir;
  std::filesystem::path root = dir / "book";
  CacheBook() {
    write_text(root / "index.md", "# Home\n\n![flow](diagrams/flow.mmd)\n");
    write_text(root / "diagrams/flow.mmd", "flowchart TD\n  A-->B\n");
    write_text(root / "guide/setup.md", "# Setup\n\n![hidden](../.assets/chart.mmd)\n");
    write_text(root / ".assets/chart.mmd", "flowchart TD\n  C-->D\n");
    write_text(root / "linked.md", "---\nfile: ../outside.md\n---\n");
    write_text(dir / "outside.md", "# Outside\n");
    write_text(root / "zenip.toml", "ignore = [\"notes\"]\n");
    write_text(root / "notes/n.md", "# ignored\n");
    write_text(root / ".git/HEAD", "ref: refs/heads/main\n");
    write_text(root / "node_modules/x/readme.md", "# dependency\n");
  }
};

TEST(BookCache, AHitReturnsTheSameBook) {
  CacheBook b;
  BookCache cache;
  auto first = cache.load(b.root, cache_inputs());
  auto second = cache.load(b.root, cache_inputs());
  EXPECT_EQ(first.get(), second.get());
  // The same root written with a doubled or trailing separator is the same entry.
  EXPECT_EQ(cache.load(b.root.string() + "/", cache_inputs()).get(), first.get());
  EXPECT_EQ(cache.load(b.dir.path().string() + "//book", cache_inputs()).get(), first.get());
  EXPECT_EQ(cache.size(), 1u);
}

TEST(BookCache, ChangesThatMatterReloadAndOthersDoNot) {
  CacheBook b;
  struct Change {
    std::string what;
    std::function<void()> make;
    bool reloads;
  };
  const std::vector<Change> changes = {
      {"a touched page", [&] { touch(b.root / "index.md"); }, true},
      {"a changed book file", [&] { write_text(b.root / "zenip.toml", "title = \"New\"\n"); }, true},
      {"a changed embedded diagram", [&] { write_text(b.root / "diagrams/flow.mmd", "flowchart LR\n  A-->B\n"); }, true},
      {"an embed in a hidden folder", [&] { touch(b.root / ".assets/chart.mmd"); }, true},
      {"a linked page's outside file", [&] { touch(b.dir / "outside.md"); }, true},
      {"a file in an ignored folder", [&] { touch(b.root / "notes/n.md"); }, true},
      {"a new file anywhere", [&] { write_text(b.root / "guide/picture.png", ""); }, true},
      {"a change inside .git", [&] { write_text(b.root / ".git/HEAD", "ref: refs/heads/other\n"); }, false},
      {"a change inside node_modules", [&] { touch(b.root / "node_modules/x/readme.md"); }, false},
  };
  BookCache cache;
  for (const auto& change : changes) {
    auto before = cache.load(b.root, cache_inputs());
    change.make();
    auto after = cache.load(b.root, cache_inputs());
    EXPECT_EQ(before.get() != after.get(), change.reloads) << change.what;
  }
}

TEST(BookCache, ASinglePageIsStampedWithTheFilesBesideItThatItShows) {
  TempDir dir;
  write_text(dir / "docs/page.md", "# Page\n\n![flow](flow.mmd)\n");
  write_text(dir / "docs/flow.mmd", "flowchart TD\n  A-->B\n");
  write_text(dir / "docs/other.md", "# Other\n");
  BookCache cache;
  auto first = cache.load(dir / "docs/page.md", cache_inputs());
  touch(dir / "docs/other.md");  // not part of a single-page book
  EXPECT_EQ(cache.load(dir / "docs/page.md", cache_inputs()).get(), first.get());
  write_text(dir / "docs/flow.mmd", "flowchart TD\n  A-->C\n");
  auto second = cache.load(dir / "docs/page.md", cache_inputs());
  EXPECT_NE(second.get(), first.get());
  EXPECT_NE(second->outline.pages.at(0).hash, first->outline.pages.at(0).hash);
}

TEST(BookCache, FolderLinkLoopsEndAndStillStamp) {
  CacheBook b;
  std::filesystem::create_symlink(b.root, b.root / "guide/up");
  std::filesystem::create_symlink(b.root / "guide", b.root / "guide/self");
  BookCache cache;
  auto first = cache.load(b.root, cache_inputs());
  EXPECT_EQ(cache.load(b.root, cache_inputs()).get(), first.get());
  touch(b.root / "guide/setup.md");
  EXPECT_NE(cache.load(b.root, cache_inputs()).get(), first.get());
  std::string stamp;
  append_tree_stamp(stamp, b.root);
  EXPECT_NE(stamp.find((b.root / "guide/up").string()), std::string::npos);  // stamped as a file, not entered
  EXPECT_EQ(stamp.find((b.root / "guide/up/index.md").string()), std::string::npos);
}

TEST(BookCache, ALargeFolderStampsEachEntryInNameOrder) {
  // Enough entries that their metadata is read on several threads; the stamp is still
  // each file's stamp in byte order of the names, a folder as its path and its tree.
  TempDir dir;
  const auto root = dir / "book";
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back("p" + std::to_string(i * 7919 % 1000) + ".md");
    write_text(root / names.back(), std::string(static_cast<std::size_t>(i), 'x'));
  }
  write_text(root / "sub/inner.md", "# Inner\n");
  names.push_back("sub");
  write_text(root / ".hidden/skip.md", "# Skipped\n");
  std::sort(names.begin(), names.end());
  std::string expected;
  for (const auto& name : names) {
    if (name == "sub") {
      expected += (root / "sub").string();
      append_file_stamp(expected, root / "sub/inner.md");
    } else {
      append_file_stamp(expected, root / name);
    }
  }
  std::string stamp;
  append_tree_stamp(stamp, root);
  EXPECT_EQ(stamp, expected);
  // One file's stamp: its path, then its size and modification time in nanoseconds,
  // little-endian.
  struct stat st {};
  ASSERT_EQ(::stat((root / names[0]).c_str(), &st), 0);
  std::string one = (root / names[0]).string();
  auto put = [&](std::uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) one.push_back(static_cast<char>(static_cast<unsigned char>(value & 0xFF)));
  };
  put(static_cast<std::uint64_t>(st.st_size));
  put(static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(st.st_mtim.tv_nsec));
  put(0);  // the high half of the 128-bit time
  EXPECT_EQ(stamp.substr(0, one.size()), one);
  const auto fingerprint = root_fingerprint(root);
  touch(root / names[150]);
  EXPECT_NE(root_fingerprint(root), fingerprint);
}

TEST(BookCache, AMissingRootIsCachedLikeAnyOther) {
  TempDir dir;
  BookCache cache;
  auto first = cache.load(dir / "nothing", cache_inputs());
  EXPECT_EQ(cache.load(dir / "nothing", cache_inputs()).get(), first.get());
  // A root that cannot be read counts as a page file that reads as empty text.
  ASSERT_EQ(first->outline.pages.size(), 1u);
  EXPECT_EQ(first->outline.pages[0].hash, "cbf29ce484222325");
}

TEST(BookCache, APluginRegistryChangeReloads) {
  CacheBook b;
  std::atomic<std::uint64_t> generation{3};
  BookCache cache;
  auto first = cache.load(b.root, cache_inputs(&generation));
  EXPECT_EQ(cache.load(b.root, cache_inputs(&generation)).get(), first.get());
  generation = 4;
  EXPECT_NE(cache.load(b.root, cache_inputs(&generation)).get(), first.get());
}

TEST(BookCache, ANewRootBeyondTheLimitEmptiesTheCache) {
  TempDir dir;
  BookCache cache;
  std::vector<std::shared_ptr<const Book>> held;
  for (std::size_t i = 0; i < book_cache_limit; ++i) held.push_back(cache.load(dir / std::to_string(i), cache_inputs()));
  EXPECT_EQ(cache.size(), book_cache_limit);
  cache.load(dir / "0", cache_inputs());  // a cached root empties nothing
  EXPECT_EQ(cache.size(), book_cache_limit);
  cache.load(dir / "new", cache_inputs());
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(held[0]->outline.root, dir / "0");  // books handed out stay alive
}

TEST(BookCache, ManyThreadsShareOneCache) {
  CacheBook b;
  BookCache cache;
  auto first = cache.load(b.root, cache_inputs());
  std::vector<std::jthread> threads;
  std::atomic<int> same{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) same += cache.load(b.root, cache_inputs()).get() == first.get();
    });
  threads.clear();
  EXPECT_EQ(same.load(), 160);
}

TEST(BookReload, ReusingUnchangedPagesGivesTheBookOfAFullLoad) {
  TempDir dir;
  auto root = dir / "book";
  for (int i = 0; i < 12; ++i)
    write_text(root / ("page-" + std::to_string(i) + ".md"),
               "---\norder: " + std::to_string(i) + "\n---\n# Page " + std::to_string(i) + "\n\n- [ ] task\n\n[next](page-" +
                   std::to_string(i + 1) + ".md)\n");
  write_text(root / "glossary.md", "# Glossary\n\n## Term\n\nWhat it means.\n");
  write_text(root / "picture.md", "# Picture\n\n![chart](chart.mmd)\n");
  write_text(root / "chart.mmd", "flowchart TD\n  A-->B\n");
  auto first = load_book_reusing(root, cache_inputs(), nullptr);
  EXPECT_EQ(first.rendered, 14u);

  write_text(root / "page-3.md", "---\norder: 3\nstatus: changed\n---\n# Page three\n\n- [x] task\n");
  auto second = load_book_reusing(root, cache_inputs(), first.renderings.get());
  EXPECT_LE(second.rendered, 2u);  // the changed page, and the picture page when its file is too new to trust
  EXPECT_EQ(second.book, load_book(root, cache_inputs()));

  write_text(root / "glossary.md", "# Glossary\n\n## Term\n\nWhat it means now.\n");
  write_text(root / "chart.mmd", "flowchart TD\n  A-->C\n");
  auto third = load_book_reusing(root, cache_inputs(), second.renderings.get());
  EXPECT_EQ(third.book, load_book(root, cache_inputs()));
  EXPECT_EQ(third.book.outline.glossary.at(0).definition, "What it means now.");

  // A new page renders, and so does the page whose link now leads to it; the others
  // asked nothing the new page changes.
  write_text(root / "page-12.md", "# Page 12\n");
  auto fourth = load_book_reusing(root, cache_inputs(), third.renderings.get());
  EXPECT_LE(fourth.rendered, 3u);  // page-12, page-11, and the picture page when too new
  EXPECT_EQ(fourth.book, load_book(root, cache_inputs()));
}

// A change to one page file, in each way a person or agent makes one, renders that page
// and the pages whose links name it, and gives the book a full load gives.
TEST(BookReload, AOnePageChangeRendersOnlyWhatItTouches) {
  namespace stdfs = std::filesystem;
  struct OneChange {
    const char* name;
    std::function<void(const stdfs::path&)> apply;
    std::size_t most_rendered;
  };
  const std::vector<OneChange> changes = {
      {"edit", [](const stdfs::path& r) { write_text(r / "p10.md", "# Ten again\n\n[on](p11.md)\n"); }, 1},
      {"add", [](const stdfs::path& r) { write_text(r / "p40.md", "# Forty\n\n[back](p0.md)\n"); }, 3},
      {"remove", [](const stdfs::path& r) { stdfs::remove(r / "p20.md"); }, 2},
      {"rename", [](const stdfs::path& r) { stdfs::rename(r / "p30.md", r / "p30b.md"); }, 3},
      {"unchanged", [](const stdfs::path&) {}, 0},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    TempDir dir;
    const auto root = dir / "book";
    // Each page links to the next and to one that does not exist yet (p40).
    for (int i = 0; i < 40; ++i)
      write_text(root / ("p" + std::to_string(i) + ".md"), "---\norder: " + std::to_string(i) + "\n---\n# Page " +
                                                               std::to_string(i) + "\n\n[next](p" + std::to_string(i + 1) +
                                                               ".md) " + (i == 5 ? "[later](p40.md)" : "") + "\n");
    auto first = load_book_reusing(root, cache_inputs(), nullptr);
    ASSERT_EQ(first.rendered, 40u);
    change.apply(root);
    auto reloaded = load_book_reusing(root, cache_inputs(), first.renderings.get());
    EXPECT_EQ(reloaded.book, load_book(root, cache_inputs()));
    // The page itself, and the pages whose links name it (p5 and p39 name p40; p9,
    // p19 and p29 name p10, p20 and p30).
    EXPECT_LE(reloaded.rendered, change.most_rendered);
  }
}

// Changes that alter the links of pages whose own files stay as they were: a reload
// that takes those pages' earlier renderings and links must still give the book a full
// load gives.
struct LinkChange {
  const char* name;
  std::function<void(const std::filesystem::path&)> apply;
};

void write_linking_book(const std::filesystem::path& root) {
  write_text(root / "a.md",
             "# A\n\n[to b](b.md) [to c](c.md#part) [notes](notes.txt) [flow](flow.mmd) [new](new.md)\n");
  write_text(root / "b.md", "# B\n\n[back](a.md)\n");
  write_text(root / "c.md", "---\nsee: \"[a](a.md)\"\n---\n# C\n\n## Part\n");
  write_text(root / "shows.md", "# Shows\n\n![flow](flow.mmd)\n");
  write_text(root / "flow.mmd", "flowchart TD\n  A-->B\n");
  write_text(root / "linked.md", "---\nfile: ../outside.md\n---\n");
  write_text(root.parent_path() / "outside.md", "# Outside\n\n[a](book/a.md) [b](book/b.md)\n");
}

TEST(BookReload, LinksOfUnchangedPagesFollowChangesElsewhere) {
  namespace stdfs = std::filesystem;
  const std::vector<LinkChange> changes = {
      {"a page added that a link names", [](const stdfs::path& r) { write_text(r / "new.md", "# New\n"); }},
      {"a page removed that links name", [](const stdfs::path& r) { stdfs::remove(r / "b.md"); }},
      {"a page renamed", [](const stdfs::path& r) { stdfs::rename(r / "c.md", r / "c2.md"); }},
      {"a title changed that others link by",
       [](const stdfs::path& r) { write_text(r / "b.md", "---\ntitle: Bee\n---\n# B\n\n[back](a.md)\n"); }},
      {"a linked file appears", [](const stdfs::path& r) { write_text(r / "notes.txt", "notes\n"); }},
      {"a diagram no page shows any more",
       [](const stdfs::path& r) { write_text(r / "shows.md", "# Shows\n\nNo picture.\n"); }},
      {"a page becomes a linked page",
       [](const stdfs::path& r) { write_text(r / "b.md", "---\nfile: ../outside.md\n---\n"); }},
      {"the outside file of a linked page changes",
       [](const stdfs::path& r) { write_text(r.parent_path() / "outside.md", "# Outside\n\n[c](book/c.md)\n"); }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    TempDir dir;
    const auto root = dir / "book";
    write_linking_book(root);
    auto first = load_book_reusing(root, cache_inputs(), nullptr);
    change.apply(root);
    auto reloaded = load_book_reusing(root, cache_inputs(), first.renderings.get());
    const Book full = load_book(root, cache_inputs());
    EXPECT_EQ(reloaded.book, full);
    // And once more from the reload, with nothing changed: everything is taken.
    auto again = load_book_reusing(root, cache_inputs(), reloaded.renderings.get());
    EXPECT_EQ(again.book, full);
  }
}

TEST(BookReload, AnUnchangedBookTakesEveryPageAndItsLinks) {
  TempDir dir;
  const auto root = dir / "book";
  write_linking_book(root);
  auto first = load_book_reusing(root, cache_inputs(), nullptr);
  auto second = load_book_reusing(root, cache_inputs(), first.renderings.get());
  EXPECT_LE(second.rendered, 1u);  // the page that shows a diagram written just now may render again
  EXPECT_EQ(second.book, first.book);
  const auto& pages = second.book.outline.pages;
  auto a = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p.id == "a"; });
  ASSERT_NE(a, pages.end());
  EXPECT_EQ(a->links->at("b.md").page, "b");
  EXPECT_EQ(a->links->at("c.md#part").fragment, "part");
  EXPECT_EQ(a->links->at("notes.txt").broken, "there is no file `notes.txt` in the book");
  EXPECT_EQ(a->links->at("flow.mmd").page, "shows");
}

}  // namespace
}  // namespace zenip::book

namespace zenip::book {
namespace {

// A book whose files all lie in its folder, in plain (not hidden) folders.
struct PlainBook {
  TempDir dir;
  std::filesystem::path root = dir / "book";
  PlainBook() {
    write_text(root / "index.md", "# Home\n\n[Setup](guide/setup.md)\n");
    write_text(root / "guide/setup.md", "# Setup\n");
  }
};

TEST(BookCacheFollowing, ACoveredRootIsAnsweredFromTheWatchersWordAlone) {
  PlainBook b;
  BookCache cache;
  int catch_ups = 0;
  cache.follow_watcher([&] { ++catch_ups; }, {{b.root, true}});
  auto first = cache.load(b.root, cache_inputs());
  EXPECT_EQ(catch_ups, 1);  // before every lookup
  // A change the watcher did not report is not seen: no stamp was taken.
  write_text(b.root / "guide/setup.md", "# Set up\n");
  EXPECT_EQ(cache.load(b.root, cache_inputs()).get(), first.get());
  EXPECT_EQ(catch_ups, 2);

  struct Word {
    std::string what;
    std::function<void()> tell;
  };
  const std::vector<Word> words = {
      {"a reported change", [&] { cache.note_changed(b.root / "guide/setup.md"); }},
      {"a reported new folder", [&] { cache.note_changed(b.root / "new"); }},
      {"the book folder renamed", [&] { cache.note_changed(b.root); }},
      {"missed changes", [&] { cache.note_missed(); }},
      {"a new watch set", [&] { cache.follow_watcher([] {}, {{b.root, true}}); }},
  };
  int round = 0;
  for (const auto& word : words) {
    auto before = cache.load(b.root, cache_inputs());
    write_text(b.root / "guide/setup.md", "# Setup " + std::to_string(++round) + "\n");
    word.tell();
    auto after = cache.load(b.root, cache_inputs());
    EXPECT_NE(after.get(), before.get()) << word.what;
    EXPECT_EQ(after->outline.pages.back().title, "Setup " + std::to_string(round)) << word.what;
    EXPECT_EQ(cache.load(b.root, cache_inputs()).get(), after.get()) << word.what;
  }
  // A change elsewhere leaves the book as it is.
  auto now = cache.load(b.root, cache_inputs());
  cache.note_changed(b.dir / "elsewhere.md");
  EXPECT_EQ(cache.load(b.root, cache_inputs()).get(), now.get());
  // Without a watcher every lookup takes the stamps again.
  cache.stop_following();
  write_text(b.root / "index.md", "# Home again\n");
  EXPECT_NE(cache.load(b.root, cache_inputs()).get(), now.get());
}

// A reload told which paths the watcher reported asks the file system only about them:
// whatever those changes are, the book is the one a cold load gives.
TEST(BookCacheFollowing, AReloadToldOfTheReportedPathsIsAColdLoad) {
  namespace stdfs = std::filesystem;
  struct Step {
    std::string what;
    std::function<std::vector<stdfs::path>(const stdfs::path&)> change;  // gives the paths to report
  };
  const std::vector<Step> steps = {
      {"a page's text", [](const stdfs::path& root) {
         write_text(root / "guide/setup.md", "# Set up\n\n[Home](../index.md) [Gone](../gone.md) [pic](pic.png)\n");
         return std::vector<stdfs::path>{root / "guide/setup.md"};
       }},
      {"a page's properties", [](const stdfs::path& root) {
         write_text(root / "guide/setup.md", "---\nstatus: open\nowner: ann\n---\n# Set up\n\n[Home](../index.md)\n");
         return std::vector<stdfs::path>{root / "guide/setup.md"};
       }},
      {"a page's open questions", [](const stdfs::path& root) {
         write_text(root / "index.md", "# Home\n\n```questions\nquestions:\n  - id: a\n    question: A?\n```\n");
         return std::vector<stdfs::path>{root / "index.md"};
       }},
      {"a page's order", [](const stdfs::path& root) {
         write_text(root / "guide/setup.md", "---\norder: 3\n---\n# Set up\n");
         return std::vector<stdfs::path>{root / "guide/setup.md"};
       }},
      {"a glossary page appears", [](const stdfs::path& root) {
         write_text(root / "glossary.md", "# Glossary\n\n## Term\n\nA word.\n");
         return std::vector<stdfs::path>{root / "glossary.md"};
       }},
      {"the glossary's terms", [](const stdfs::path& root) {
         write_text(root / "glossary.md", "# Glossary\n\n## Term\n\nA word.\n\n## Other\n\nAnother [word](index.md).\n");
         return std::vector<stdfs::path>{root / "glossary.md"};
       }},
      {"a file a link names appears", [](const stdfs::path& root) {
         write_text(root / "guide/pic.png", "png");
         return std::vector<stdfs::path>{root / "guide/pic.png"};
       }},
      {"a page a link names appears", [](const stdfs::path& root) {
         write_text(root / "gone.md", "# Gone no more\n");
         return std::vector<stdfs::path>{root / "gone.md"};
       }},
      {"a saved page (temporary file renamed over it)", [](const stdfs::path& root) {
         write_text(root / "guide/.setup.md.1-1.tmp", "---\ntitle: Saved\n---\n");
         stdfs::rename(root / "guide/.setup.md.1-1.tmp", root / "guide/setup.md");
         return std::vector<stdfs::path>{root / "guide/.setup.md.1-1.tmp", root / "guide/setup.md"};
       }},
      {"a diagram a page draws", [](const stdfs::path& root) {
         write_text(root / "index.md", "# Home\n\n![flow](flow.mmd)\n");
         write_text(root / "flow.mmd", "flowchart TD\n  A-->B\n");
         return std::vector<stdfs::path>{root / "index.md", root / "flow.mmd"};
       }},
      {"the diagram changed", [](const stdfs::path& root) {
         write_text(root / "flow.mmd", "flowchart TD\n  A-->C\n");
         return std::vector<stdfs::path>{root / "flow.mmd"};
       }},
      {"a page removed", [](const stdfs::path& root) {
         stdfs::remove(root / "gone.md");
         return std::vector<stdfs::path>{root / "gone.md"};
       }},
      {"a folder renamed", [](const stdfs::path& root) {
         stdfs::rename(root / "guide", root / "manual");
         return std::vector<stdfs::path>{root / "guide", root / "manual"};
       }},
      {"the book file", [](const stdfs::path& root) {
         write_text(root / "zenip.toml", "title = \"Renamed\"\nignore = [\"manual\"]\n");
         return std::vector<stdfs::path>{root / "zenip.toml"};
       }},
      {"spelled another way", [](const stdfs::path& root) {
         write_text(root / "index.md", "# Home again\n");
         return std::vector<stdfs::path>{stdfs::path(root.native() + "//") / "." / "index.md"};
       }},
  };
  PlainBook b;
  BookCache cache;
  cache.follow_watcher([] {}, {{b.root, true}});
  cache.load(b.root, cache_inputs());
  for (const auto& step : steps) {
    for (const auto& path : step.change(b.root)) cache.note_changed(path);
    auto held = cache.load(b.root, cache_inputs());
    EXPECT_TRUE(*held == load_book(b.root, cache_inputs())) << step.what;
    EXPECT_EQ(cache.load(b.root, cache_inputs()).get(), held.get()) << step.what;
  }
  // A missed change makes the next lookup take the stamps: one full pass repairs what
  // the watcher did not say.
  write_text(b.root / "index.md", "# Unreported\n");
  cache.note_missed();
  EXPECT_TRUE(*cache.load(b.root, cache_inputs()) == load_book(b.root, cache_inputs()));
}

// A change to a page's text alone is applied to the earlier book in place; one that
// moves the page in the order (or adds a page) is left to a load.
TEST(BookCacheFollowing, APageTextIsUpdatedInPlaceAndAnOrderChangeIsLoaded) {
  namespace stdfs = std::filesystem;
  PlainBook b;
  write_text(b.root / "guide/other.md", "# Other\n\n[Setup](setup.md)\n");
  auto first = load_book_reusing(b.root, cache_inputs(), nullptr);
  struct Case {
    std::string what;
    std::string text;
    bool in_place;
  };
  const std::vector<Case> cases = {
      {"a new title and link", "# Set up well\n\n[Other](other.md) [Missing](missing.md)\n", true},
      {"a property", "---\nstatus: done\n---\n# Setup\n", true},
      {"an order", "---\norder: 1\n---\n# Setup\n", false},
      {"a parent", "---\nparent: other.md\n---\n# Setup\n", false},
      {"a link to a page in a new folder", "# Setup\n\n[far](../far/away.md)\n", true},
      {"a link to a file in a new folder", "# Setup\n\n[far](../far/notes.txt)\n", false},
  };
  const std::string first_written = written(first.book);
  for (const auto& c : cases) {
    write_text(b.root / "guide/setup.md", c.text);
    const KnownChanges known({b.root / "guide/setup.md"});
    auto updated = update_book(b.root, cache_inputs(), first.book, first.renderings, known);
    EXPECT_EQ(updated.has_value(), c.in_place) << c.what;
    if (updated) {
      EXPECT_TRUE(updated->book == load_book(b.root, cache_inputs())) << c.what;
      EXPECT_EQ(updated->rendered, 1u) << c.what;
      // The other pages are the earlier book's own records, and that book, which its
      // readers may still hold, is as it was.
      EXPECT_EQ(shared_pages(updated->book, first.book), first.book.outline.pages.size() - 1) << c.what;
    }
    EXPECT_EQ(written(first.book), first_written) << c.what;
  }
}

// A page file that comes or goes is taken in place, with the pages whose links or names
// it answers; one that would move other pages in the tree, or add or drop a folder, is
// left to a load. Each step starts from the book the step before gave.
TEST(BookCacheFollowing, APageThatComesOrGoesIsTakenInPlace) {
  namespace stdfs = std::filesystem;
  PlainBook b;
  write_text(b.root / "guide/other.md", "# Other\n\n[New](../new.md) [[new]] [Missing](missing.md)\n");
  write_text(b.root / "zenip.toml", "[[sections]]\nid = \"guide\"\norder = 5\n");
  write_text(b.root / "flow.mmd", "flowchart TD\n  A-->B\n");
  struct Case {
    std::string what;
    std::function<stdfs::path(const stdfs::path&)> change;  // gives the path it reports
    bool in_place;
  };
  auto write = [](std::string file, std::string text) {
    return [file, text](const stdfs::path& root) {
      write_text(root / file, text);
      return root / file;
    };
  };
  auto remove = [](std::string file) {
    return [file](const stdfs::path& root) {
      stdfs::remove(root / file);
      return root / file;
    };
  };
  const std::vector<Case> cases = {
      {"a new page a link and a page name wait for", write("new.md", "# New\n\n[Home](index.md)\n"), true},
      {"a page in a folder the book has", write("guide/missing.md", "---\nstatus: open\n---\n# Found\n"), true},
      {"a page that sorts before a folder", write("aaa.md", "---\norder: 1\n---\n# First\n"), true},
      {"a home page", write("readme.md", "# Read me\n"), true},
      {"the home page goes", remove("readme.md"), true},
      {"a page with open questions",
       write("asks.md", "# Asks\n\n```questions\nquestions:\n  - id: a\n    question: A?\n```\n"), true},
      {"the page with open questions goes", remove("asks.md"), true},
      {"the page links waited for goes", remove("new.md"), true},
      {"a page in a folder that held none", write("fresh/page.md", "# Fresh\n"), false},
      {"a page that names a parent", write("child.md", "---\nparent: index.md\n---\n# Child\n"), false},
      {"a numbered page", write("3-intro.md", "# Intro\n"), false},
      {"a page that draws a diagram", write("drawn.md", "# Drawn\n\n![flow](flow.mmd)\n"), false},
      {"a page of a folder goes", remove("guide/missing.md"), true},
      {"a page named as a parent goes", remove("index.md"), false},
  };
  auto current = load_book_reusing(b.root, cache_inputs(), nullptr);
  for (const auto& c : cases) {
    const std::string current_written = written(current.book);
    const KnownChanges known({c.change(b.root)});
    auto updated = update_book(b.root, cache_inputs(), current.book, current.renderings, known);
    EXPECT_EQ(updated.has_value(), c.in_place) << c.what;
    EXPECT_EQ(written(current.book), current_written) << c.what;  // the earlier book, as its readers hold it
    if (updated) {
      EXPECT_TRUE(updated->book == load_book(b.root, cache_inputs())) << c.what;
      EXPECT_GT(shared_pages(updated->book, current.book), 0u) << c.what;
      current = std::move(*updated);
    } else {
      current = load_book_reusing(b.root, cache_inputs(), current.renderings.get(), &known);
    }
  }
}

// A page whose diagram file was written while it rendered keeps no rendering for the next
// load, nor the order key that rendering gives. A page that comes or goes in another
// folder afterwards, taken in place, places every folder again among the pages: each
// folder still stands before its own first page, as a load places it, though that page
// is the one without a kept rendering.
TEST(BookCacheFollowing, FoldersArePlacedAgainBesideAPageWhoseRenderingWasNotKept) {
  namespace stdfs = std::filesystem;
  TempDir dir;
  const auto root = dir / "book";
  write_text(root / "index.md", "# Home\n");
  write_text(root / "guide/a-drawn.md", "# Drawn\n\n![flow](flow.mmd)\n");
  write_text(root / "guide/other.md", "# Other\n");
  write_text(root / "guide/start.md", "# Start\n");
  write_text(root / "notes/a.md", "# A\n");
  write_text(root / "notes/b.md", "# B\n");
  write_text(root / "guide/flow.mmd", "flowchart TD\n  A-->B\n");
  // Written as the load reads it: a time ahead of the load's start says so for sure.
  stdfs::last_write_time(root / "guide/flow.mmd", stdfs::file_time_type::clock::now() + std::chrono::hours(1));
  auto first = load_book_reusing(root, cache_inputs(), nullptr);
  // A page renamed in another folder with only its name's case changed.
  stdfs::rename(root / "notes/b.md", root / "notes/B.md");
  const KnownChanges known({root / "notes/b.md", root / "notes/B.md"});
  auto updated = update_book(root, cache_inputs(), first.book, first.renderings, known);
  ASSERT_TRUE(updated.has_value()) << "a page that comes and one that goes, in a folder the book has, are taken in place";
  const Book loaded = load_book(root, cache_inputs());
  const Book& held = updated->book;
  ASSERT_EQ(held.outline.sections.size(), loaded.outline.sections.size());
  for (std::size_t i = 0; i < loaded.outline.sections.size(); ++i) {
    EXPECT_EQ(held.outline.sections[i].id, loaded.outline.sections[i].id);
    EXPECT_EQ(held.outline.sections[i].before, loaded.outline.sections[i].before) << loaded.outline.sections[i].id;
  }
  EXPECT_EQ(loaded.outline.sections.front().before, std::optional<std::string>("guide/a-drawn"));
  EXPECT_TRUE(held == loaded);
}

TEST(BookCacheFollowing, WhatTheWatcherDoesNotCoverIsStamped) {
  struct Case {
    std::string what;
    std::function<void(PlainBook&)> make;
    std::function<std::vector<BookCache::WatchedFolder>(PlainBook&)> watched;
  };
  const std::vector<Case> cases = {
      {"the folder alone, not below it", [](PlainBook&) {}, [](PlainBook& b) {
         return std::vector<BookCache::WatchedFolder>{{b.root, false}};
       }},
      {"another folder", [](PlainBook&) {}, [](PlainBook& b) {
         return std::vector<BookCache::WatchedFolder>{{b.dir / "other", true}};
       }},
      {"a linked page's file outside, its folder unwatched",
       [](PlainBook& b) {
         write_text(b.dir / "outside/page.md", "# Outside\n");
         write_text(b.root / "linked.md", "---\nfile: ../outside/page.md\n---\n");
       },
       [](PlainBook& b) { return std::vector<BookCache::WatchedFolder>{{b.root, true}}; }},
      {"an embed in a hidden folder",
       [](PlainBook& b) {
         write_text(b.root / ".assets/chart.mmd", "flowchart TD\n  C-->D\n");
         write_text(b.root / "chart.md", "![c](.assets/chart.mmd)\n");
       },
       [](PlainBook& b) { return std::vector<BookCache::WatchedFolder>{{b.root, true}}; }},
      {"a link in the tree",
       [](PlainBook& b) {
         write_text(b.dir / "elsewhere/far.md", "# Far\n");
         std::filesystem::create_directory_symlink(b.dir / "elsewhere", b.root / "far");
       },
       [](PlainBook& b) { return std::vector<BookCache::WatchedFolder>{{b.root, true}}; }},
  };
  for (const auto& c : cases) {
    PlainBook b;
    c.make(b);
    BookCache cache;
    cache.follow_watcher([] {}, c.watched(b));
    auto first = cache.load(b.root, cache_inputs());
    write_text(b.root / "guide/setup.md", "# Set up\n");
    EXPECT_NE(cache.load(b.root, cache_inputs()).get(), first.get()) << c.what;
  }
  // The outside file's folder watched too: covered.
  PlainBook b;
  write_text(b.dir / "outside/page.md", "# Outside\n");
  write_text(b.root / "linked.md", "---\nfile: ../outside/page.md\n---\n");
  BookCache cache;
  cache.follow_watcher([] {}, {{b.root, true}, {b.dir / "outside", false}});
  auto first = cache.load(b.root, cache_inputs());
  write_text(b.root / "guide/setup.md", "# Set up\n");
  EXPECT_EQ(cache.load(b.root, cache_inputs()).get(), first.get());
  cache.note_changed(b.dir / "outside/page.md");
  EXPECT_NE(cache.load(b.root, cache_inputs()).get(), first.get());
}

}  // namespace
}  // namespace zenip::book

namespace zenip::book {
namespace {

// A write of the same size within one tick of the file clock leaves every stamp as it
// was (made so here by setting the time back): a change the watcher reported loads the
// book again all the same, also where the stamps are all the cache has (a book that
// reads a folder through a link).
TEST(BookCacheFollowing, AReportedChangeThatLeftTheStampsAsTheyWereIsLoaded) {
  PlainBook b;
  write_text(b.dir / "elsewhere/far.md", "# Far\n");
  std::filesystem::create_directory_symlink(b.dir / "elsewhere", b.root / "far");
  BookCache cache;
  cache.follow_watcher([] {}, {{b.root, true}});
  const auto file = b.root / "guide/setup.md";
  auto first = cache.load(b.root, cache_inputs());
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  write_text(file, "# Setin\n");  // the size of "# Setup\n"
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(cache.load(b.root, cache_inputs()).get(), first.get()) << "no change reported: the stamps hold";
  cache.note_changed(file);
  auto second = cache.load(b.root, cache_inputs());
  ASSERT_NE(second.get(), first.get());
  const auto& pages = second->outline.pages;
  auto setup = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p.id == "guide/setup"; });
  ASSERT_NE(setup, pages.end());
  EXPECT_EQ(setup->title, "Setin");
}

}  // namespace
}  // namespace zenip::book
