// Review pages against a real server and a real repository: opening a branch review
// writes its page, show and diff read it, read marks it, text reads its files
// safely, a commit reaches the page as review_changed, and a pull request review gets
// its worktree and is marked done.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>

#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "support/beast_client.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

// Lists the keys in the object's own order, so comparing with a list checks the order in which the
// server writes them as well as which ones are there.
std::vector<std::string> keys_of(const json::value& value) {
  std::vector<std::string> keys;
  for (const auto& member : value.as_object()) keys.emplace_back(member.key());
  return keys;
}

// The server's present place in its event log. Taken before an action and passed as `since`, it
// limits events.wait to what came after.
std::uint64_t review_cursor(ConversationServer& server) {
  return server.call("status", nullptr).as_object().at("cursor").to_number<std::uint64_t>();
}

// Whether the process watches the folder through inotify: one of its inotify
// descriptors lists a watch of the folder's inode (in /proc/<pid>/fdinfo).
bool inotify_watches(std::uint64_t pid, const std::filesystem::path& folder) {
  struct stat info {};
  // A folder that does not exist yet counts as not watched, so a caller that polls just asks
  // again.
  if (::stat(folder.c_str(), &info) != 0) return false;
  std::ostringstream wanted;
  // The kernel prints the inode in hexadecimal, for example 6699 as " ino:1a2b ". The space at the
  // end keeps a shorter number from matching the start of a longer one, such as 1a2 in 1a2b.
  wanted << " ino:" << std::hex << info.st_ino << ' ';
  const std::filesystem::path process = "/proc/" + std::to_string(pid);
  std::error_code error;
  // The error codes keep this from throwing while the other process opens and closes descriptors:
  // a failed listing ends the loop, and the answer is false.
  for (std::filesystem::directory_iterator fd(process / "fd", error), end; !error && fd != end; fd.increment(error)) {
    std::error_code link_error;
    // A descriptor closed since the listing gives an empty path here and is skipped like one that
    // is not inotify's.
    if (std::filesystem::read_symlink(fd->path(), link_error).string() != "anon_inode:inotify") continue;
    if (read_text(process / "fdinfo" / fd->path().filename()).find(wanted.str()) != std::string::npos) return true;
  }
  return false;
}

class Reviews : public ::testing::Test {
 protected:
  ReviewRepo repo;
  ConversationServer server;

  // Members of extra are set over the defaults, so a test can add a title or a thread, or replace
  // the repository, without repeating the rest.
  json::value open(json::object extra = {}) {
    json::object p{{"document", "d1"}, {"repo", json::value(repo.repo.string())}};
    for (auto& member : extra) p[member.key()] = member.value();
    return server.call("review.open", p);
  }
  // The text is copied into a string because the reply it belongs to is gone when the function
  // returns.
  std::string failure(std::string_view method, json::value p) {
    return std::string(server.error(method, p).at("message").as_string());
  }
};

TEST_F(Reviews, OpenWritesTheBranchPageAndShowAndDiffReadIt) {
  json::value opened = open();
  EXPECT_EQ(keys_of(opened), (std::vector<std::string>{"page", "path", "url"}));
  EXPECT_EQ(text_at(opened, "page"), "review-feature-x");
  EXPECT_TRUE(text_at(opened, "url").ends_with("/d/d1/p/review-feature-x")) << opened;
  // Neither branch nor base was passed: the page names the branch that is checked out and
  // origin/main. This title needs no quotes in the front matter.
  EXPECT_EQ(read_text(text_at(opened, "path")),
            "---\ntitle: Review feature/x\nReview: branch\nRepo: " + repo.repo.string() +
                "\nBranch: feature/x\nBase: origin/main\n---\n\n# Review feature/x\n");

  json::value shown = server.call("review.show", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  // `threads` is listed here although there are none yet, while the diff below leaves the key out.
  EXPECT_EQ(keys_of(shown), (std::vector<std::string>{"page", "repo", "branch", "base", "merge_base", "commits",
                                                      "files", "threads"}));
  EXPECT_EQ(text_at(shown.at("branch"), "name"), "feature/x");
  ASSERT_EQ(shown.at("files").as_array().size(), 2u);
  const auto& app = shown.at("files").at(1);
  EXPECT_EQ(text_at(app, "path"), "src/app.txt");
  // Three lines of context, 7 to 9, take the places 0 to 2 of the hunk, so the removed line is at
  // 3 and the added one at 4.
  EXPECT_EQ(json::to_compact(app.at("hunks").at(0).at("lines").at(3)), R"("-line 10")");
  EXPECT_EQ(json::to_compact(app.at("hunks").at(0).at("lines").at(4)), R"("+line ten")");

  json::value diff = server.call("review.diff", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  EXPECT_EQ(keys_of(diff), (std::vector<std::string>{"root", "kind", "branch", "base", "merge_base", "commits",
                                                     "files", "uncommitted"}));
  // Nothing changed in between, so a second reading must equal the first in full, whether or not
  // it is computed again.
  json::value again = server.call("review.diff", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  EXPECT_EQ(again, diff);
}

// A review's repository is a root the file peek may show, though no message points into
// it: its kind is that of the project found there now, else "other".
TEST_F(Reviews, TheReviewedRepositoryIsARootThePeekShows) {
  const std::string root = repo.repo.string();
  const json::object peek_browse{{"root", json::value(root)}, {"dir", json::value(root)}};
  const json::object peek_file{{"root", json::value(root)}, {"path", json::value((repo.repo / "notes.md").string())}};
  const json::object peek_branches{{"root", json::value(root)}};
  const std::string unknown = root + " is no project a message or a review points into";
  // Asked before the review is opened: the refusal shows that it is the review, and nothing else
  // in the document, that admits the folder later.
  EXPECT_EQ(failure("peek.browse", peek_browse), unknown);  // before any review of it

  open();
  json::value diff = server.call("review.diff", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  ASSERT_EQ(text_at(diff, "root"), root);
  struct Case {
    std::string marker;  // a file written into the repository first, or none
    std::string kind;
  };
  // The order counts, because the marker file stays in the repository. The second round asks the
  // same server again, so a kind remembered from the first round would show as "other".
  for (const Case& c : std::vector<Case>{{"", "other"}, {"Cargo.toml", "rust"}}) {
    if (!c.marker.empty()) write_text(repo.repo / c.marker, "[package]\nname = \"x\"\n");
    json::value browsed = server.call("peek.browse", peek_browse);
    EXPECT_EQ(text_at(browsed, "dir"), root);
    // The entry is searched for in the printed list, so its position and the other files do not
    // matter.
    EXPECT_NE(json::to_compact(browsed.at("entries")).find(R"("name":"notes.md")"), std::string::npos) << browsed;
    json::value file = server.call("peek.file", peek_file);
    EXPECT_EQ(text_at(file, "root"), root);
    EXPECT_EQ(text_at(file, "kind"), c.kind);
    EXPECT_EQ(text_at(file, "text"), "# Notes\n\nsome\n");
    json::value branches = server.call("peek.branches", peek_branches);
    EXPECT_EQ(text_at(branches, "current"), "feature/x") << branches;
  }
}

TEST_F(Reviews, TitlesAreQuotedAndTwoReviewsOfOneTitleMakeTwoPages) {
  // The title holds a line break and then text that looks like a front matter key. Written as it
  // is, it would add a second Repo line to the page.
  json::value first = open({{"title", "Fix: it\nRepo: /etc"}});
  json::value second = open({{"title", "Fix: it\nRepo: /etc"}});
  // The page's name is the title in lower case with each run of other characters turned into one
  // hyphen: ": " gives one, and so do the line break and ": /".
  EXPECT_EQ(text_at(first, "page"), "fix-it-repo-etc");
  EXPECT_EQ(text_at(second, "page"), "fix-it-repo-etc-2");
  std::string text = read_text(text_at(first, "path"));
  // The page must hold a backslash and an n inside the quotes, which keeps the title on one line
  // of the front matter.
  EXPECT_NE(text.find("title: \"Fix: it\\nRepo: /etc\"\n"), std::string::npos) << text;
  json::value diff = server.call("review.diff", params({{"document", "d1"}, {"page", "fix-it-repo-etc"}}));
  EXPECT_EQ(text_at(diff, "root"), repo.repo.string());  // the title moved no Repo
}

TEST_F(Reviews, AThreadBecomesTheReviewsConversation) {
  // The first conversation of the document, hence c1 below.
  server.call("comment.add", params({{"document", "d1"}, {"body", "Reviewing feature/x"}}));
  // The refusal must leave no page behind: the next open still gets the name review-feature-x,
  // which would otherwise carry a suffix.
  EXPECT_EQ(failure("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())},
                                           {"thread", "c9"}})),
            "unknown conversation `c9`");
  json::value opened = open({{"thread", "c1"}});
  EXPECT_NE(read_text(text_at(opened, "path")).find("Conversation: c1\n"), std::string::npos);
  json::value shown = server.call("review.show", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  EXPECT_EQ(text_at(shown, "conversation"), "c1");
  json::value listed = server.call("comment.list", params({{"document", "d1"}}));
  // The link goes both ways: the page names the conversation, and the conversation now has the
  // page in its context.
  EXPECT_EQ(json::to_compact(listed.at(0).at("context")), R"([{"page":"review-feature-x"}])");
}

TEST_F(Reviews, ReadRecordsTheHeadInSevenCharacters) {
  json::value opened = open();
  json::value read = server.call("review.read", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  EXPECT_EQ(keys_of(read), std::vector<std::string>{"reviewed"});
  // The reply has the full id, while the page keeps seven characters and the diff returns what the
  // page holds. Code that compares the two has to allow for the different lengths.
  EXPECT_EQ(text_at(read, "reviewed"), repo.head());
  std::string text = read_text(text_at(opened, "path"));
  EXPECT_NE(text.find("Reviewed: " + repo.head().substr(0, 7) + "\n"), std::string::npos) << text;
  json::value diff = server.call("review.diff", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  EXPECT_EQ(text_at(diff, "reviewed"), repo.head().substr(0, 7));
}

TEST_F(Reviews, FilesAreReadInsideTheRepositoryOnly) {
  open();
  write_text(repo.dir / "secret.txt", "secret\n");
  // The link lies inside the repository and its target outside, so checking the text of the path
  // does not reveal it.
  std::filesystem::create_symlink(repo.dir / "secret.txt", repo.repo / "link.txt");
  // An absent path or commit leaves its key out of the request instead of sending null.
  auto text = [&](std::optional<std::string> path, std::optional<std::string> commit) {
    json::object p{{"document", "d1"}, {"page", "review-feature-x"}};
    if (path) p["path"] = *path;
    if (commit) p["commit"] = *commit;
    return json::value(std::move(p));
  };
  EXPECT_EQ(text_at(server.call("review.text", text("src/app.txt", "main")), "text"), numbered_lines(20));
  EXPECT_EQ(text_at(server.call("review.text", text("notes.md", std::nullopt)), "text"), "# Notes\n\nsome\n");
  struct Case {
    std::optional<std::string> path, commit;
    std::string message;
  };
  // The first path would lead back into the repository's own folder and is still refused for its
  // `..`. A commit that starts with a hyphen could be taken by git as an option. link.txt passes
  // as a path and is refused for where it leads, hence the other wording. It was never committed,
  // so without a commit the file is read from the disk.
  const std::vector<Case> cases = {
      {"src/../secret.txt", std::nullopt, "src/../secret.txt is no path inside the repository"},
      {"/etc/passwd", std::nullopt, "/etc/passwd is no path inside the repository"},
      {"src/app.txt", "-x", "-x is no commit"},
      {"link.txt", std::nullopt, "link.txt lies outside the repository"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure("review.text", text(c.path, c.commit)), c.message);
}

TEST_F(Reviews, RefusalsNameWhatIsWrong) {
  // The last case needs an existing review page of a branch; without this it would fail for a
  // missing page instead.
  open();
  struct Case {
    std::string method;
    json::value params;
    std::string message;
  };
  // The cases cover a page that is no review, missing parameters, a relative folder, a branch that
  // looks like an option, an unknown document, and a branch review that cannot be marked done.
  const std::vector<Case> cases = {
      {"review.diff", params({{"document", "d1"}, {"page", "index"}}),
       "index is no review page, its front matter has no `Review: branch` or `Review: pull`"},
      {"review.show", params({{"document", "d1"}}), "review.show needs the page"},
      {"review.open", params({{"document", "d1"}}), "review.open needs the repo"},
      {"review.open", params({{"document", "d1"}, {"repo", "rel/dir"}}),
       "rel/dir is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
       "directory it runs in"},
      {"review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())}, {"branch", "-x"}}), "-x is no commit"},
      {"review.open", params({{"document", "d9"}, {"repo", json::value(repo.repo.string())}}), "unknown document `d9`"},
      {"review.done", params({{"document", "d1"}, {"page", "review-feature-x"}}),
       "review-feature-x reviews no pull request; only such a review is marked done"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.method, c.params), c.message) << c.method;
}

TEST_F(Reviews, ACommentOnLinesFollowsThemAcrossACommit) {
  open();
  // The head is kept from before the new commit, because repo.head() would give another id
  // afterwards.
  const std::string head = repo.head();
  json::value added = server.call(
      "comment.add",
      params({{"document", "d1"},
              {"page", "review-feature-x"},
              {"body", "Why ten?"},
              {"author", "user"},
              {"file", json::value((repo.repo / "src/app.txt").string())},
              {"anchor", json::object{{"type", "source"}, {"start_line", 10}, {"end_line", 11}, {"side", "new"},
                                      {"commit", json::value(head.substr(0, 7))}}}}));
  const auto& anchor = added.at("refs").at(0).at("anchor");
  // The request named the commit by seven characters. The full id is stored, so the anchor does
  // not depend on a short form staying unique.
  EXPECT_EQ(text_at(anchor, "commit"), head);  // resolved to the full id
  EXPECT_EQ(text_at(anchor, "excerpt"), "line ten\nline 11");
  auto page = params({{"document", "d1"}, {"page", "review-feature-x"}});
  json::value shown = server.call("review.show", page);
  // The first comment on lines became the review's conversation: its messages are
  // listed each on its own lines, with no count of replies.
  EXPECT_EQ(text_at(shown, "conversation"), "c1");
  EXPECT_EQ(json::to_compact(shown.at("threads")),
            R"([{"id":"c1","path":"src/app.txt","side":"new","start_line":10,"end_line":11,"outdated":false,)"
            R"("body":"Why ten?"}])");

  write_text(repo.repo / "src/app.txt", "new a\nnew b\nnew c\n" + numbered_lines(20, 10, "line ten"));
  repo.commit(3, "three lines above");
  json::value diff;
  eventually([&] {  // the watcher clears the computed review
    diff = server.call("review.diff", page);
    return diff.at("commits").as_array().size() == 2;
  });
  // The stored lines are still 10 and 11 at the old commit; the places are worked out for the new
  // head. As the text is the same, there is no `outdated` key.
  EXPECT_EQ(json::to_compact(diff.at("threads")),
            R"([{"comment":"c1","n":1,"part":"commits","path":"src/app.txt","side":"new","start":13,"end":14}])");
}

// After a reading, `review.show` adds what is not committed and what changed since,
// each file in the agent's form.
TEST_F(Reviews, ShowSaysWhatChangedSinceTheReadingAndWhatIsNotCommitted) {
  open();
  auto page = params({{"document", "d1"}, {"page", "review-feature-x"}});
  // Marks the present head as read. Without this there would be no `since` below, whatever is
  // committed later.
  server.call("review.read", page);
  write_text(repo.repo / "notes.md", "# Notes\n\nmore\n");
  repo.commit(3, "more notes");
  // Written after the commit, which takes in the changes it finds in the working folder. The other
  // way round, this change would be committed too and `uncommitted` would stay away.
  write_text(repo.repo / "src/app.txt", numbered_lines(20, 10, "line ten") + "line 21\n");
  json::value shown;
  // Both keys are waited for together, because a reading may already have one of the two changes
  // and not yet the other.
  ASSERT_TRUE(eventually([&] {  // the watcher clears the computed review
    shown = server.call("review.show", page);
    return shown.as_object().contains("since") && shown.as_object().contains("uncommitted");
  })) << shown;
  // The eight keys of a fresh review come first, and the ones that depend on a reading or on open
  // changes follow.
  EXPECT_EQ(keys_of(shown), (std::vector<std::string>{"page", "repo", "branch", "base", "merge_base", "commits",
                                                      "files", "threads", "reviewed", "uncommitted", "since"}));
  const auto& since = shown.at("since");
  EXPECT_EQ(keys_of(since), (std::vector<std::string>{"from", "rewritten", "commits", "files"}));
  // The branch grew by one commit on top of the head that was read, so nothing was rewritten.
  EXPECT_EQ(json::to_compact(since.at("rewritten")), "false");
  EXPECT_EQ(json::to_compact(since.at("commits").at(0).at("subject")), R"("more notes")");
  // The second context line is empty in the file and appears as a single space, the mark of an
  // unchanged line.
  EXPECT_EQ(json::to_compact(since.at("files")),
            R"([{"path":"notes.md","status":"M","add":1,"del":1,"hunks":[{"old_start":1,"new_start":1,)"
            R"("lines":[" # Notes"," ","-some","+more"]}]}])");
  EXPECT_EQ(json::to_compact(shown.at("uncommitted")),
            R"([{"path":"src/app.txt","status":"M","add":1,"del":0,"hunks":[{"old_start":18,"new_start":18,)"
            R"("lines":[" line 18"," line 19"," line 20","+line 21"]}]}])");
}

// The command line: `review open` sends the working folder as the repository,
// `review show` prints the review.
TEST_F(Reviews, TheCommandLineOpensAndShows) {
  // Runs the real command in the repository's folder and returns its output as JSON. ZENIP_HOME
  // leads it to this test's server.
  auto zenip = [&](std::vector<std::string> args) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server.home().string();
    command.cwd = repo.repo;
    command.timeout = std::chrono::seconds(60);
    auto result = process::run(command);
    EXPECT_TRUE(result.success()) << result.stderr_text;
    return json::parse(result.stdout_text);
  };
  // No repository is given on the command line, so the Repo line checked below can come just from
  // the folder the command runs in.
  json::value opened = zenip({"review", "open", "d1"});
  EXPECT_EQ(text_at(opened, "page"), "review-feature-x");
  EXPECT_NE(read_text(text_at(opened, "path")).find("Repo: " + repo.repo.string() + "\n"), std::string::npos);
  json::value shown = zenip({"review", "show", "d1", "review-feature-x"});
  // Eight members, the same number as the keys of review.show in the first test: nothing optional
  // is present yet.
  EXPECT_EQ(shown.as_object().size(), 8u) << shown;
  EXPECT_EQ(text_at(shown, "page"), "review-feature-x");
}

TEST_F(Reviews, ANewCommitReachesThePageAsReviewChanged) {
  open();
  server.call("review.diff", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  auto info = json::parse(read_text(server.home() / "runtime.json"));
  server::http::testing::PageClient page(static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>()));
  // Reading the greeting first proves that the page is connected before the commit is made, so the
  // event cannot be sent too early for it.
  EXPECT_EQ(json::parse(page.read()).at("type").as_string(), "hello");
  // The watcher takes the new repository on a thread of its own: a commit before it
  // watches the folders a commit changes would go unseen.
  const auto server_pid = info.at("pid").to_number<std::uint64_t>();
  // An inotify watch covers one folder and not those below it, so each is checked by itself. The
  // last one matters because of the slash in feature/x: git keeps that branch as the file x in
  // refs/heads/feature.
  for (const auto& folder : {repo.repo, repo.repo / ".git", repo.repo / ".git/refs", repo.repo / ".git/refs/heads",
                             repo.repo / ".git/refs/heads/feature"}) {
    ASSERT_TRUE(eventually([&] { return inotify_watches(server_pid, folder); })) << folder;
  }
  // Taken when the watches are in place and before the commit, so the log read below covers the
  // whole change.
  const std::uint64_t since = review_cursor(server);
  write_text(repo.repo / "notes.md", "# Notes\n\nmore\n");
  repo.commit(3, "more notes");
  std::optional<json::value> changed;
  // Other messages may arrive first, and some carry no event at all. At most 20 are read, so a
  // stream without the wanted one still ends.
  for (int i = 0; i < 20 && !changed; ++i) {
    auto message = json::parse(page.read());  // gives up after 10 seconds
    const auto* event = message.as_object().if_contains("event");
    if (event != nullptr && text_at(*event, "kind") == "review_changed") changed = *event;
  }
  ASSERT_TRUE(changed) << server.log();
  EXPECT_EQ(text_at(*changed, "page"), "review-feature-x");
  EXPECT_EQ(text_at(*changed, "document_id"), "d1");
  // The page is told directly and the event is not kept: the log since the cursor must have no
  // review_changed, so an agent that waits for events is not woken by it.
  json::value logged = server.call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}));
  for (const auto& event : logged.at("events").as_array()) EXPECT_NE(text_at(event, "kind"), "review_changed");
  // Asked once, without polling: when the page hears of the change, a new reading must already
  // include the second commit.
  json::value diff = server.call("review.diff", params({{"document", "d1"}, {"page", "review-feature-x"}}));
  EXPECT_EQ(diff.at("commits").as_array().size(), 2u);
}

}  // namespace
}  // namespace zenip::testing
