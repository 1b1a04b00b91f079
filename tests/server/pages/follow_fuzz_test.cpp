// Random page steps and outside writes on a small book whose cache follows a real file
// watcher: after every step the book the server holds (answered from the watcher's word
// where it can) is the book a cold load of the folder gives: the same pages, links,
// order, folders (each with the page it stands before), outline and glossary, and the
// same search matches, both those of the held book and those of the server's own search
// index. The book is a git repository with two branches checked out in turn, and reads
// a folder and a page linked in from outside it, written through the links and at their
// targets. Among the outside writes: a folder removed and made again, a page renamed in
// the case of its name alone, a folder renamed while the book file's `[[sections]]`
// still names it, a write taken back at once, a diagram file written and drawn.
//
// ZENIP_FOLLOW_SEED=N runs the steps of seed N (a failure names its seed);
// ZENIP_FOLLOW_SECONDS=S runs them for S seconds instead of a few.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

#include "book/book_cache.hpp"
#include "book/book_load.hpp"
#include "core/process.hpp"
#include "search/index.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/pages/pages.hpp"
#include "server/document_saves/saving.hpp"
#include "server/search_feature/search_index.hpp"
#include "server/file_watcher/inotify_watcher.hpp"
#include "page_fixture.hpp"
#include "support/git_run.hpp"

namespace zenip::server::pages::testing {
namespace {

// How long the loop runs: long enough for a few hundred steps, short for the suite.
constexpr auto fuzz_time = std::chrono::seconds(4);

// A number from the environment, else `fallback`.
unsigned long env_number(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  return std::strtoul(value, nullptr, 10);
}

const std::vector<std::string> words = {"alpha", "beta", "gamma", "delta", "term", "setup"};
const std::vector<std::string> folders = {"", "guide/", "guide/deep/", "notes/"};
// Names of pages that come and go from outside: plain ones, home page names, numbered
// pages and the pages numbered under them.
const std::vector<std::string> new_names = {"alpha", "beta", "readme", "home", "3-intro", "3a-more", "zeta", "a1"};

std::string pick(std::mt19937& random, const std::vector<std::string>& options) {
  return options[random() % options.size()];
}

void git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) { zenip::testing::git_in(folder, arguments); }

class FollowFuzz : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    write_text(book() / "index.md", "# Home\n\nSee [guide](guide/start.md) and [notes](notes/a.md).\n");
    write_text(book() / "guide/start.md", "# Start\n\n## Steps {#steps}\n\nalpha beta\n");
    write_text(book() / "notes/a.md", "---\nstatus: open\n---\n# Note A\n\n[back](../index.md#home)\n");
    write_text(book() / "glossary.md", "# Glossary\n\n## Term\n\nA word we use.\n");
    // Two branches that differ in a page's text and in which pages there are.
    git(book(), {"init", "-q", "-b", "main"});
    git(book(), {"add", "-A"});
    git(book(), {"commit", "-q", "-m", "main"});
    git(book(), {"checkout", "-q", "-b", "other"});
    write_text(book() / "guide/start.md", "# Start elsewhere\n\ngamma delta on the other branch\n");
    write_text(book() / "notes/b.md", "# Note B\n\nsetup [home](../index.md)\n");
    git(book(), {"add", "-A"});
    git(book(), {"commit", "-q", "-m", "other"});
    git(book(), {"checkout", "-q", "main"});
    // A folder and a page outside the book, linked in now and then.
    write_text(outside() / "shelf/shelf.md", "# Shelf\n\nbeta on the shelf\n");
    write_text(outside() / "lone.md", "# Lone\n\ndelta alone\n");
    open_book();
    watcher_ = std::make_unique<file_watcher::InotifyWatcher>([this](const file_watcher::FileChange& change) {
      if (change.overflow) {
        state_->books.note_missed();
      } else {
        state_->books.note_changed(change.path);
      }
    });
    ASSERT_TRUE(watcher_->watch(book(), true));
    state_->books.follow_watcher([this] { watcher_->catch_up(); }, {{book(), true}});
  }
  void TearDown() override {
    state_->books.stop_following();
    watcher_.reset();
  }

  stdfs::path outside() const { return dir_ / "outside"; }

  // A page text for a file reached through a link. The cache stamps what no watcher
  // follows by size and time, which a write of the same size within one tick of the
  // clock leaves alike: each such write has a size of its own.
  std::string linked_text(std::mt19937& random) {
    std::string text = random_text(random);
    text.resize(std::max<std::size_t>(text.size(), 2048) + ++linked_writes_, ' ');
    return text + "\n";
  }

  // Links the target in at `link`, or takes the link away when it is there.
  static std::string toggle_link(const stdfs::path& target, const stdfs::path& link) {
    std::error_code error;
    if (stdfs::is_symlink(link, error)) {
      stdfs::remove(link, error);
      return "unlink " + link.filename().string();
    }
    if (stdfs::exists(link, error)) return "no room for the link " + link.filename().string();
    if (stdfs::is_directory(target, error)) {
      stdfs::create_directory_symlink(target, link, error);
    } else {
      stdfs::create_symlink(target, link, error);
    }
    return "link " + link.filename().string();
  }

  std::shared_ptr<const book::Book> held() {
    return book::load_book_cached(state_->books, book(), server_book_inputs(*state_));
  }
  std::string random_page(std::mt19937& random) {
    auto now = held();
    const auto& pages = now->outline.pages;
    return pages.empty() ? std::string("index") : pages[random() % pages.size()].id;
  }
  std::string random_text(std::mt19937& random) {
    std::string text;
    if (random() % 3 == 0) {
      text += "---\nstatus: " + pick(random, words) + "\norder: " + std::to_string(random() % 5) + "\n";
      if (random() % 4 == 0) text += "parent: " + pick(random, new_names) + ".md\n";
      text += "---\n";
    }
    text += "# " + pick(random, words) + " " + std::to_string(random() % 100) + "\n\n";
    for (int i = static_cast<int>(random() % 4); i > 0; --i) {
      text += pick(random, words) + " [link](" + random_page(random) + ".md) ";
      if (random() % 2) text += "[[" + random_page(random) + "]] ";
      // Pages that may not be there yet: the link is broken until one comes.
      if (random() % 2) text += "[maybe](" + pick(random, new_names) + ".md) [[" + pick(random, new_names) + "]] ";
      text += "\n";
    }
    if (random() % 4 == 0) text += "\n## " + pick(random, words) + "\n\nDefined here.\n";
    return text;
  }

  // One random step; what it did, for the failure message.
  std::string step(std::mt19937& random) {
    const auto page = random_page(random);
    const std::string folder = pick(random, folders);
    switch (random() % 27) {
      case 0: {
        auto made = handle_page_create(*state_, {document_, std::nullopt, folder.empty() ? std::nullopt : std::optional(folder)});
        created_.push_back(made.page);
        return "create in `" + folder + "`";
      }
      case 1:
        if (created_.empty()) return "nothing to undo";
        handle_page_create_undo(*state_, {document_, created_.back()});
        created_.pop_back();
        return "undo a create";
      case 2:
        handle_page_archive(*state_, {document_, page});
        return "archive " + page;
      case 3: {
        auto now = held();
        if (now->outline.archived.empty()) return "nothing to restore";
        auto archived = now->outline.archived[random() % now->outline.archived.size()].id;
        handle_page_restore(*state_, {document_, archived});
        return "restore " + archived;
      }
      case 4:
        document_saves::handle_page_property(*state_, {document_, page, "status", model::PropertyValue(pick(random, words)), model::Author::agent});
        return "property of " + page;
      case 5: {
        model::PageMoveParams move{document_, page, std::nullopt, std::nullopt, std::nullopt, folder.empty() ? "/" : folder};
        handle_page_move(*state_, move);
        return "move " + page + " to `" + folder + "`";
      }
      case 6: {
        const auto name = pick(random, words) + std::to_string(random() % 10);
        handle_page_rename_file(*state_, {document_, page, name});
        return "rename " + page + " to " + name;
      }
      case 7:
        handle_page_title(*state_, {document_, page, pick(random, words)});
        return "title of " + page;
      case 8: {
        const auto file = folder + pick(random, words) + ".md";
        write_text(book() / file, random_text(random));
        return "outside write of " + file;
      }
      case 9: {
        std::error_code error;
        stdfs::remove(book() / (page + ".md"), error);
        return "outside removal of " + page;
      }
      case 10: {
        stdfs::create_directories(book() / folder);
        std::error_code error;
        const auto target = folder + pick(random, words) + "-moved.md";
        stdfs::rename(book() / (page + ".md"), book() / target, error);
        return "outside rename of " + page + " to " + target;
      }
      case 11: {
        // A page that comes from outside, in a folder the book has or at the top.
        const auto file = pick(random, {"", "guide/", "notes/"}) + pick(random, new_names) + ".md";
        write_text(book() / file, random_text(random));
        return "outside new page " + file;
      }
      case 12: {
        // A save through the server: the page's text alone changes, which the book
        // takes in place.
        const auto file = book() / (page + ".md");
        if (!stdfs::is_regular_file(file)) return "nothing to save";
        document_saves::handle_page_save(*state_, {document_, page, read_text(file), random_text(random), {}});
        return "save of " + page;
      }
      case 13: {
        const auto file = book() / (page + ".md");
        if (!stdfs::is_regular_file(file)) return "nothing to edit";
        write_text(file, random_text(random));
        return "outside edit of " + page;
      }
      case 14: {
        // Pages made and taken back through the server, in a row.
        auto made = handle_page_create(*state_, {document_, std::nullopt, std::nullopt});
        if (random() % 2) handle_page_create_undo(*state_, {document_, made.page});
        else created_.push_back(made.page);
        return "create (and maybe undo) " + made.page;
      }
      case 15:
        return toggle_link(outside() / "shelf", book() / "shelf");
      case 16:
        return toggle_link(outside() / "lone.md", book() / "lone.md");
      case 17: {
        // Through the link when it is there (a new page or an edit), else at the target.
        const auto name = pick(random, {"shelf", "more", pick(random, words)}) + ".md";
        const bool linked = stdfs::is_symlink(book() / "shelf");
        write_text((linked ? book() : outside()) / "shelf" / name, linked_text(random));
        return (linked ? "write through the folder link: " : "write at the folder's target: ") + name;
      }
      case 18: {
        const bool page = random() % 2 == 0;
        const auto target = page ? outside() / "lone.md" : outside() / "shelf" / (pick(random, {"shelf", "more"}) + ".md");
        write_text(target, linked_text(random));
        return "edit of the target " + target.filename().string();
      }
      case 21: {
        // A diagram file written and, right after, a page of its folder that draws it:
        // the page renders while the file is new.
        const std::string where = pick(random, {"", "guide/", "notes/", "alt-guide/"});
        write_text(book() / where / "flow.mmd", "flowchart TD\n  A-->" + pick(random, words) + "\n");
        const auto file = where + pick(random, {"drawn", "a-drawn", "zz-drawn"}) + ".md";
        write_text(book() / file, "# Drawn\n\n![flow](flow.mmd)\n");
        return "diagram drawn by " + file;
      }
      case 22: {
        // The same page under its name spelled with another case of its first letter.
        const auto from = book() / (page + ".md");
        std::string name = from.filename().native();
        if (!stdfs::is_regular_file(from) || name.empty()) return "nothing to rename by case";
        const char first = name[0];
        if (first >= 'a' && first <= 'z') name[0] = static_cast<char>(first - 'a' + 'A');
        else if (first >= 'A' && first <= 'Z') name[0] = static_cast<char>(first - 'A' + 'a');
        else return "no case to change in " + name;
        std::error_code error;
        if (stdfs::exists(from.parent_path() / name, error)) return "no room to rename by case";
        stdfs::rename(from, from.parent_path() / name, error);
        return "case rename of " + page + " to " + name;
      }
      case 23: {
        // A folder taken away with its pages and made again with the same files.
        const std::string name = pick(random, {"guide", "notes", "alt-guide"});
        const auto folder = book() / name;
        if (!stdfs::is_directory(folder) || stdfs::is_symlink(folder)) return "no folder " + name + " to make again";
        std::vector<std::pair<stdfs::path, std::string>> files;
        for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
          if (entry.is_regular_file() && !entry.is_symlink())
            files.emplace_back(entry.path().lexically_relative(folder), read_text(entry.path()));
        }
        stdfs::remove_all(folder);
        for (const auto& [file, text] : files) write_text(folder / file, text);
        return "folder " + name + " removed and made again";
      }
      case 24: {
        // The book file names a folder, which is then renamed from under its entry (and
        // named again the next time round, the other way).
        const bool guide_there = stdfs::is_directory(book() / "guide") && !stdfs::is_symlink(book() / "guide");
        const std::string from = guide_there ? "guide" : "alt-guide";
        const std::string to = guide_there ? "alt-guide" : "guide";
        if (!stdfs::is_directory(book() / from) || stdfs::exists(book() / to)) return "no folder to rename";
        write_text(book() / "zenip.toml", "[[sections]]\nid = \"" + from + "\"\ntitle = \"" + pick(random, words) +
                                              "\"\norder = " + std::to_string(random() % 3) + "\n");
        std::error_code error;
        stdfs::rename(book() / from, book() / to, error);
        return "folder " + from + " of [[sections]] renamed to " + to;
      }
      case 25: {
        // A write taken back at once: the file ends as it was.
        const auto file = book() / (page + ".md");
        if (!stdfs::is_regular_file(file)) return "nothing to write and take back";
        const auto before = read_text(file);
        write_text(file, random_text(random));
        write_text(file, before);
        return "write of " + page + " taken back";
      }
      case 26: {
        // An editor's save: the text written beside the page, then renamed over it.
        const auto file = book() / (page + ".md");
        if (!stdfs::is_regular_file(file)) return "nothing to save over";
        const auto temporary = file.parent_path() / ("." + file.filename().native() + ".swp");
        write_text(temporary, random_text(random));
        stdfs::rename(temporary, file);
        return "atomic save of " + page;
      }
      case 19: {
        // A switch of branch over whatever the steps left in the work tree.
        on_other_ = !on_other_;
        git(book(), {"checkout", "-q", "-f", on_other_ ? "other" : "main"});
        return std::string("checkout of ") + (on_other_ ? "other" : "main");
      }
      default: {
        const auto fresh_folder = "new" + std::to_string(random() % 3) + "/";
        write_text(book() / fresh_folder / (pick(random, words) + ".md"), random_text(random));
        return "outside write into " + fresh_folder;
      }
    }
  }

  // What a search for each word finds in the book: the pages and their scores, and the
  // glossary terms.
  std::string search_results(const book::Book& book) {
    std::vector<const model::PageEntry*> pages;
    for (const auto& page : book.outline.pages) pages.push_back(&page);
    std::vector<zenip::search::PageEntry> entries(pages.size());
    render_pages(book, pages, document_, page_tools(*state_),
                 [&](std::size_t i, model::PageView view) { entries[i] = zenip::search::build_page_entry(view); });
    std::vector<const zenip::search::PageEntry*> listed;
    for (const auto& entry : entries) listed.push_back(&entry);
    return matches_of(listed, zenip::search::build_glossary_entries(book.outline.glossary));
  }

  // The same from the index the server's `search` reads.
  std::string server_search_results() {
    model::Document document;
    for (const auto& open : state_->lock_store()->documents) {
      if (open.id == document_) document = open;
    }
    const auto index = server::search::search_index_for(*state_, document);
    std::vector<const zenip::search::PageEntry*> listed;
    for (const auto& entry : index->pages) listed.push_back(entry.get());
    return matches_of(listed, index->glossary());
  }

  static std::string matches_of(const std::vector<const zenip::search::PageEntry*>& entries,
                                const std::vector<zenip::search::GlossaryEntry>& glossary) {
    std::ostringstream out;
    for (const auto& word : words) {
      const std::vector<std::string> terms = {word};
      out << word << ":";
      for (const auto* entry : entries) {
        auto match = zenip::search::page_match(*entry, terms);
        if (match.matched) out << " " << entry->id << "=" << match.score << (match.best ? "@" + match.best->key : "");
      }
      out << "\n";
    }
    for (const auto& term : glossary) out << term.term << "#" << term.anchor << "\n";
    return out.str();
  }

  static std::string sections_of(const book::Book& book) {
    std::string out;
    for (const auto& section : book.outline.sections)
      out += section.id + " (" + section.title + ", " + std::to_string(section.pages) + " pages) before " +
             section.before.value_or("nothing") + "\n";
    return out;
  }

  static std::string pages_of(const book::Book& book) {
    std::string out;
    for (const auto& page : book.outline.pages) out += page.id + " (" + page.title + ", " + page.hash + ")\n";
    for (const auto& page : book.outline.archived) out += "archived " + page.id + "\n";
    return out;
  }

  std::unique_ptr<file_watcher::InotifyWatcher> watcher_;
  std::vector<std::string> created_;
  std::size_t linked_writes_ = 0;
  bool on_other_ = false;
};

TEST_F(FollowFuzz, TheHeldBookIsAlwaysTheBookOfAColdLoad) {
  const auto seed = static_cast<std::mt19937::result_type>(env_number("ZENIP_FOLLOW_SEED", 77));
  std::mt19937 random(seed);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(env_number("ZENIP_FOLLOW_SECONDS", static_cast<unsigned long>(fuzz_time.count())));
  SCOPED_TRACE("ZENIP_FOLLOW_SEED=" + std::to_string(seed));
  int steps = 0;
  std::vector<std::string> done;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string what;
    try {
      what = step(random);
    } catch (const Error& refused) {
      what = "refused: " + refused.message();
    }
    done.push_back(what);
    ++steps;
    // The step and the few before it, for the failure message.
    auto after = [&] {
      std::string out = "after step " + std::to_string(steps) + ": " + what + "\nthe steps before it:";
      for (std::size_t i = done.size() > 12 ? done.size() - 12 : 0; i + 1 < done.size(); ++i) out += "\n  " + done[i];
      return out;
    };
    auto now = held();
    auto cold = book::load_book(book(), server_book_inputs(*state_));
    ASSERT_EQ(sections_of(*now), sections_of(cold)) << after();
    ASSERT_TRUE(*now == cold) << after() << "\nheld:\n" << pages_of(*now) << "cold:\n" << pages_of(cold);
    if (steps % 8 == 0) {
      const std::string expected = search_results(cold);
      ASSERT_EQ(search_results(*now), expected) << after();
      ASSERT_EQ(server_search_results(), expected) << after();
    }
  }
  EXPECT_GT(steps, 20);
}

}  // namespace
}  // namespace zenip::server::pages::testing
