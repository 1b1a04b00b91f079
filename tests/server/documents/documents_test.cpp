// Sessions and documents against a real server over the line protocol: opening books
// and diagram files, reading them back, listing, and closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <chrono>

#include "core/json.hpp"
#include "core/time.hpp"
#include "server/documents/documents.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// The shared originals are only read: `SetUp` copies them, and tests change the copy.
const stdfs::path fixtures = stdfs::path(ZENIP_FIXTURES_DIR) / "documents";

// A missing member and one that is not a string both read as "", so a comparison with "" does not
// prove that the member is there.
std::string text_of(const json::value& value, std::string_view key) {
  const auto* member = value.as_object().if_contains(key);
  return member && member->is_string() ? std::string(member->as_string()) : std::string();
}

// Unlike `text_of`, this throws when the member is missing, which ends the test with an error
// instead of comparing a made-up 0.
std::uint64_t number_of(const json::value& value, std::string_view key) {
  return value.as_object().at(key).to_number<std::uint64_t>();
}

// Returns a reference into the reply. Callers pass temporaries, so they must copy the result with
// `auto`; a `const auto&` would dangle once the statement ends. Without a result the whole reply
// is printed as a failure first, and then `at` throws.
const json::value& result_of(const json::value& reply) {
  if (!reply.as_object().contains("result")) ADD_FAILURE() << json::to_compact(reply);
  return reply.as_object().at("result");
}

// Gives the code and the message. For a reply that succeeded the code is empty and the second part
// is the whole reply, so a failed comparison shows what came back instead of the error.
std::pair<std::string, std::string> error_of(const json::value& reply) {
  const auto* error = reply.as_object().if_contains("error");
  if (!error) return {"", json::to_compact(reply)};
  return {text_of(*error, "code"), text_of(*error, "message")};
}

// A fresh home with a running server, and a copy of the fixtures to change freely.
class Documents : public ::testing::Test {
 protected:
  // The order matters: the home must exist before the server starts in it, and the client connects
  // only once the server listens. If the server never listens, the assertion leaves `client_` null
  // and the test body is not run.
  void SetUp() override {
    stdfs::create_directories(home());
    stdfs::copy(fixtures, work(), stdfs::copy_options::recursive);
    server_ = std::make_unique<ServerProcess>(home());
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(home()));
  }
  stdfs::path home() const { return dir_ / "home"; }
  stdfs::path work() const { return dir_ / "work"; }
  json::value call(std::string_view method, json::object params) { return client_->call(method, params); }
  // The path is set last and replaces any `path` in `more`; the other members, such as session,
  // format or scaffold, go to the server as given.
  json::value open(const stdfs::path& path, json::object more = {}) {
    more["path"] = path.string();
    return call("document.open", std::move(more));
  }

  // Members are destroyed in reverse order: the client first, then the server process, and last
  // the folder both of them use.
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
};

// The server starts with a fresh home, so ids count from s1 and d1 and can be written out in the
// expectations.
TEST_F(Documents, OpeningABookTwiceInOneSessionKeepsItsIdAndRaisesTheRevision) {
  auto first = result_of(open(work() / "book", {{"session", "work"}}));
  EXPECT_EQ(text_of(first, "id"), "d1");
  EXPECT_EQ(text_of(first, "format"), "book");
  EXPECT_EQ(text_of(first, "session_id"), "s1");
  EXPECT_TRUE(first.as_object().at("exists").as_bool());
  EXPECT_EQ(first.at_pointer("/render/engine").as_string(), "book");
  EXPECT_EQ(first.at_pointer("/book/home").as_string(), "index");
  EXPECT_TRUE(text_of(first, "url").ends_with("/d/d1"));
  // The cursor of the first answer marks the point after the first open, so the wait below sees
  // only what the second open raised.
  const auto cursor = number_of(first, "cursor");

  auto second = result_of(open(work() / "book", {{"session", "work"}}));
  EXPECT_EQ(text_of(second, "id"), "d1");
  EXPECT_EQ(number_of(second, "revision"), number_of(first, "revision") + 1);
  // Exactly one step: opening again raises a single event.
  EXPECT_EQ(number_of(second, "cursor"), cursor + 1);

  auto events = result_of(call("events.wait", {{"since", cursor}, {"timeout_ms", 1000}}));
  EXPECT_NE(json::to_compact(events).find("\"document_changed\""), std::string::npos) << json::to_compact(events);

  // Without a session the same folder is another document.
  EXPECT_EQ(text_of(result_of(open(work() / "book")), "id"), "d2");
}

TEST_F(Documents, ARelativePathIsRefusedAndChangesNothing) {
  auto [code, message] = error_of(open("docs"));
  EXPECT_EQ(code, "invalid_request");
  EXPECT_EQ(message,
            "docs is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
            "directory it runs in");
  // Closed documents are asked for too, so a document recorded and then closed by the refused call
  // would also show.
  EXPECT_TRUE(result_of(call("document.list", {{"include_closed", true}})).as_array().empty());
}

TEST_F(Documents, AMissingBookIsNamed) {
  // A missing book is an error, whereas a missing diagram file opens as an empty document.
  auto [code, message] = error_of(open(work() / "gone", {{"format", "book"}}));
  EXPECT_EQ(code, "invalid_request");
  EXPECT_EQ(message, (work() / "gone").string() + " does not exist");
}

TEST_F(Documents, AMarkdownFileOpensAsABook) {
  auto opened = result_of(open(work() / "plan.md"));
  EXPECT_EQ(text_of(opened, "format"), "book");
  // The capital shows that this is not the title made from the file name, which would keep the
  // name's case and give `plan`.
  EXPECT_EQ(text_of(opened, "title"), "Plan");
}

TEST_F(Documents, TheViewOfABookSaysWhereEachLinkOfEachPageLeads) {
  const auto book = work() / "linked";
  write_text(book / "alone.md", "# Alone\n\nNo links here.\n");
  // With no link in any page the view has no `links` member at all, not an empty one.
  auto plain = result_of(open(book));
  EXPECT_FALSE(plain.as_object().contains("links")) << json::to_compact(plain);
  EXPECT_FALSE(plain.as_object().contains("statuses"));  // wait conditions are off

  // Written after the book was opened and not announced by another open: `document.get` has to
  // read the pages anew to know these links.
  write_text(book / "guide.md",
             "# Guide\n\nSee [the start](alone.md), [its text](alone.md#alone) and [nothing](gone.md).\n");
  auto view = result_of(call("document.get", {{"target", text_of(plain, "id")}}));
  const auto* links = view.as_object().if_contains("links");
  ASSERT_TRUE(links) << json::to_compact(view);
  EXPECT_FALSE(links->as_object().contains("alone"));  // a page without links has no entry
  // The links of a page are keyed by the address as written, so `alone.md` and `alone.md#alone`
  // are two entries though they lead to the same page.
  const auto& guide = links->as_object().at("guide").as_object();
  EXPECT_EQ(json::to_compact(guide.at("alone.md")), R"({"page":"alone"})");
  EXPECT_EQ(json::to_compact(guide.at("alone.md#alone")), R"({"page":"alone","fragment":"alone"})");
  // A broken link keeps its entry and says so, and it names no page.
  EXPECT_TRUE(guide.at("gone.md").as_object().contains("broken")) << json::to_compact(guide);
  EXPECT_FALSE(guide.at("gone.md").as_object().contains("page"));
}

// The lines of a plain GET to the server's own address, up to the connection's close.
std::vector<std::string> lines_of_get(const std::string& url, const std::string& target) {
  const auto port_at = url.rfind(':');
  const auto port = static_cast<std::uint16_t>(std::stoul(url.substr(port_at + 1)));
  LineClient http(port);
  // `Connection: close` makes the server end the connection after its answer, and that end is what
  // stops the reading loop below. On a connection kept open the loop would go on waiting for
  // another line.
  http.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\nConnection: close\r\n\r\n");
  std::vector<std::string> lines;
  while (auto line = http.read_line(std::chrono::seconds(30))) lines.push_back(*line);
  // The lines are split at the newline and keep their carriage return, which is why the expected
  // status lines end in `\r`.
  return lines;
}

// The first line of an answer is its status line. The fallback text stands in when nothing came,
// so that case fails as a plain mismatch.
std::string status_of_get(const std::string& url, const std::string& target) {
  auto lines = lines_of_get(url, target);
  return lines.empty() ? std::string("(no answer)") : lines.front();
}

TEST_F(Documents, TheFileRouteServesTheFilesABookShowsFromOutsideIt) {
  const auto book = work() / "shelf";
  write_text(book / "story.md", "---\nfile: ../outside/story.md\ntitle: Story\n---\n");
  write_text(work() / "outside" / "story.md", "# Story\n\n![plan](plan.png)\n");
  write_text(work() / "outside" / "plan.png", "png");
  write_text(work() / "outside" / "secret.txt", "not shown");
  auto opened = result_of(open(book));
  const auto id = text_of(opened, "id");
  // The url is the server's address, "/d/" and the id.
  const auto url = text_of(opened, "url");
  const auto base = url.substr(0, url.rfind("/d/"));
  struct Case {
    std::string target;
    const char* status;
  };
  // The book is work/shelf, so `@up/outside/story.md` is work/outside/story.md, the file its page
  // shows. plan.png is served because that story refers to it; secret.txt lies in the same folder,
  // but nothing shown names it, so it is 404.
  const Case cases[] = {
      {"/api/file/" + id + "/@up/outside/story.md", "HTTP/1.1 200 OK\r"},
      {"/api/file/" + id + "/@up/outside/plan.png", "HTTP/1.1 200 OK\r"},
      {"/api/file/" + id + "/@up/outside/secret.txt", "HTTP/1.1 404 Not Found\r"},
      {"/api/file/" + id + "/story.md", "HTTP/1.1 200 OK\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(status_of_get(base, c.target), c.status);
  }
}

// Pictures written as raw HTML in a page of a sub folder resolve through the file route
// as the page's Markdown pictures do; an address under /d/ that names no page of the
// book is 404, never the application page.
TEST_F(Documents, RawHtmlPicturesResolveThroughTheFileRouteAndUnknownAddressesAre404) {
  const auto book = work() / "guide";
  write_text(book / "index.md", "# Guide\n");
  write_text(book / "_assets" / "x.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  // The three ways a raw picture names its file: `src` in double quotes, `src` in single quotes,
  // and a `srcset` that mixes a file of the book with a picture of another host.
  write_text(book / "part" / "intro.md",
             "# Intro\n\n<p align=\"center\"><img src=\"../_assets/x.svg\" alt=\"x\"></p>\n\n"
             "<picture><source srcset=\"../_assets/x.svg 1x, https://example.com/y.png 2x\">"
             "<img src='../_assets/x.svg' width=\"40\"></picture>\n");
  auto opened = result_of(open(book));
  const auto id = text_of(opened, "id");
  auto page = result_of(call("page.get", {{"document", id}, {"page", "part/intro"}}));
  std::string html;
  // The picture tags may fall in different blocks, so the HTML of the whole page is joined before
  // searching it.
  for (const auto& block : page.as_object().at("blocks").as_array()) html += text_of(block, "html");
  // The page lies in part/, so `../_assets/x.svg` comes to `_assets/x.svg` counted from the book's
  // folder, and that is the path the route takes.
  const std::string served = "/api/file/" + id + "/_assets/x.svg";
  EXPECT_NE(html.find("<img src=\"" + served + "\" alt=\"x\">"), std::string::npos) << html;
  // Each candidate of the list is handled by itself: the book's file is rewritten and keeps its
  // `1x`, and the foreign address stays as it is.
  EXPECT_NE(html.find("srcset=\"" + served + " 1x, https://example.com/y.png 2x\""), std::string::npos) << html;
  EXPECT_NE(html.find("<img src=\"" + served + "\" width=\"40\">"), std::string::npos) << html;
  // No relative address may be left over, since the browser would resolve it against the page's
  // address under /d/.
  EXPECT_EQ(html.find("../_assets"), std::string::npos) << html;

  const auto url = text_of(opened, "url");
  const auto base = url.substr(0, url.rfind("/d/"));
  struct Case {
    std::string target;
    const char* status;
  };
  // A picture's address under /d/ is 404 with and without `/p/`, so a wrongly resolved picture
  // shows as missing instead of getting the application page with a 200. No comment is added in
  // this test, and `/c/c1` still answers with the page.
  const Case cases[] = {
      {served, "HTTP/1.1 200 OK\r"},
      {"/d/" + id, "HTTP/1.1 200 OK\r"},
      {"/d/" + id + "/p/part/intro", "HTTP/1.1 200 OK\r"},
      {"/d/" + id + "/c/c1", "HTTP/1.1 200 OK\r"},
      {"/d/" + id + "/p/_assets/x.svg", "HTTP/1.1 404 Not Found\r"},
      {"/d/" + id + "/p/part/_assets/x.svg", "HTTP/1.1 404 Not Found\r"},
      {"/d/" + id + "/_assets/x.svg", "HTTP/1.1 404 Not Found\r"},
      {"/d/d99", "HTTP/1.1 404 Not Found\r"},
      {"/s/s1", "HTTP/1.1 200 OK\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(status_of_get(base, c.target), c.status);
  }
  // A stale address is a plain refusal, never the application's HTML.
  auto stale = lines_of_get(base, "/d/" + id + "/p/gone");
  // Stops here on an empty answer, because `front` on an empty vector is undefined.
  ASSERT_FALSE(stale.empty());
  EXPECT_EQ(stale.front(), "HTTP/1.1 404 Not Found\r");
  std::string head;
  for (const auto& line : stale) head += line + "\n";
  EXPECT_NE(head.find("text/plain"), std::string::npos) << head;
  // The joined text holds the headers and the body, so a single `<` anywhere would betray HTML.
  EXPECT_EQ(head.find("<"), std::string::npos) << head;
}

// page.get gives each picture of the book's own that names no size its file's, as the
// page the server draws does, so that the pages' own drawing of the page keeps its room
// before its bytes come; a size the text names, a file that is no picture and a picture
// of another host are left as they are.
TEST_F(Documents, PageGetGivesThePicturesOfTheBookTheirFilesSizes) {
  const auto book = work() / "shown";
  std::filesystem::create_directories(book / "pictures");
  std::filesystem::copy_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "pictures" / "scene.png", book / "pictures" / "scene.png");
  write_text(book / "pictures" / "broken.png", "not a picture");
  write_text(book / "index.md",
             "# Shown\n\n![A scene](pictures/scene.png)\n\n![Again](pictures/scene.png)\n\n![Broken](pictures/broken.png)\n\n"
             "![Far](https://example.com/far.png)\n\n<img src=\"pictures/scene.png\" width=\"40\">\n");
  const auto id = text_of(result_of(open(book)), "id");
  auto page = result_of(call("page.get", {{"document", id}}));
  std::vector<std::string> pictures;
  for (const auto& block : page.as_object().at("blocks").as_array()) {
    // Collects each `<img` tag up to, but without, its closing bracket, in page order. The next
    // search starts one character further on, or it would find the same tag for ever.
    const auto html = text_of(block, "html");
    for (auto at = html.find("<img"); at != std::string::npos; at = html.find("<img", at + 1))
      pictures.push_back(html.substr(at, html.find('>', at) - at));
  }
  // The sizes are put directly after `<img`, before the address. The same file is shown twice, and
  // both pictures must get them.
  const std::string scene = "<img width=\"800\" height=\"600\" src=\"/api/file/" + id + "/pictures/scene.png\"";
  // The checks below index five entries, so a different count has to end the test here.
  ASSERT_EQ(pictures.size(), 5U);
  EXPECT_TRUE(pictures[0].starts_with(scene)) << pictures[0];
  EXPECT_TRUE(pictures[1].starts_with(scene)) << pictures[1];
  EXPECT_EQ(pictures[2].find("width="), std::string::npos) << pictures[2];
  EXPECT_EQ(pictures[3].find("width="), std::string::npos) << pictures[3];
  // A tag that begins with `src` has had no size put in front, so the 40 of the text stands alone
  // and the file's 800 does not compete with it.
  EXPECT_TRUE(pictures[4].starts_with("<img src=\"/api/file/" + id + "/pictures/scene.png\" width=\"40\"")) << pictures[4];
}

// Three cases: nothing on disk with a scaffold, an unreadable file with a scaffold, and nothing on
// disk without one. Only the first may write.
TEST_F(Documents, AScaffoldCreatesAMissingDiagramOnlyWhenNoFileIsThere) {
  const stdfs::path flow = work() / "new" / "flow.mmd";
  auto opened = result_of(open(flow, {{"scaffold", true}, {"kind", "flowchart"}}));
  EXPECT_EQ(text_of(opened, "format"), "mermaid");
  EXPECT_TRUE(opened.as_object().at("exists").as_bool());
  EXPECT_FALSE(text_of(opened, "source").empty());
  // The answer and the file must agree, so the scaffold is on disk by the time the call returns.
  EXPECT_EQ(read_text(flow), text_of(opened, "source"));

  // A file that does not read as text is never overwritten by a scaffold.
  const stdfs::path binary = work() / "binary.mmd";
  const std::string bytes("\xff\xfe\x00\x01 not text", 12);
  write_text(binary, bytes);
  // The scaffold is asked for, but the path is taken. The document reads as not existing and
  // empty, while the bytes on disk stay the same.
  auto kept = result_of(open(binary, {{"scaffold", true}}));
  EXPECT_FALSE(kept.as_object().at("exists").as_bool());
  EXPECT_EQ(text_of(kept, "source"), "");
  EXPECT_EQ(read_text(binary), bytes);

  // Without a scaffold a missing diagram opens empty.
  auto empty = result_of(open(work() / "later.mmd"));
  EXPECT_FALSE(empty.as_object().at("exists").as_bool());
  // Opening is no reason to create the file: it is still missing afterwards.
  EXPECT_FALSE(stdfs::exists(work() / "later.mmd"));
}

// A new document starts at revision 1, and so do the conversations on it; a title made
// from a file name keeps the name's case.
TEST_F(Documents, ANewDocumentStartsAtRevisionOneWithItsFileNameAsTitle) {
  auto opened = result_of(open(work() / "release-notes_final.mmd"));
  // The extension goes, and both `-` and `_` become spaces. The file does not exist, so the name
  // is the only source of the title.
  EXPECT_EQ(text_of(opened, "title"), "release notes final");
  EXPECT_EQ(number_of(opened, "revision"), 1u);
  const auto cursor = number_of(opened, "cursor");
  // One step before the cursor, so that the answer includes the last event, which is the opening
  // itself.
  auto events = result_of(call("events.wait", {{"since", cursor - 1}, {"timeout_ms", 1000}}));
  EXPECT_EQ(events.at_pointer("/events/0/kind").as_string(), "document_opened") << json::to_compact(events);
  EXPECT_EQ(events.at_pointer("/events/0/document/revision").to_number<std::uint64_t>(), 1u);

  auto thread = result_of(call("comment.add", {{"document", text_of(opened, "id")}, {"body", "A first thought."}}));
  EXPECT_EQ(thread.at_pointer("/revision").to_number<std::uint64_t>(), 1u) << json::to_compact(thread);

  auto scaffolded = result_of(open(work() / "my-sequence_x.mmd", {{"scaffold", true}, {"kind", "sequence"}}));
  EXPECT_EQ(text_of(scaffolded, "title"), "my sequence x");
  // The title made from the file name is also written into the scaffold's front matter, so the
  // file and the document carry the same title.
  EXPECT_TRUE(text_of(scaffolded, "source").starts_with("---\ntitle: my sequence x\n---\n"))
      << text_of(scaffolded, "source");
  EXPECT_EQ(number_of(scaffolded, "revision"), 1u);

  // Only the last extension goes, so `read_me.tar.gz` keeps `.tar`, and `.env` is a name without
  // an extension. A trailing slash is passed over to reach the folder's name. `Untitled` is only
  // for a path without a name: `_.mmd` has one, and it becomes a single space.
  const struct {
    const char* path;
    const char* title;
  } cases[] = {{"/w/read_me.tar.gz", "read me.tar"}, {"/w/.env", ".env"}, {"/w/Big-Plan.MMD", "Big Plan"},
               {"/w/my_book/", "my book"}, {"/", "Untitled"}, {"/w/_.mmd", " "}};
  for (const auto& c : cases) EXPECT_EQ(server::default_document_title(c.path), c.title) << c.path;
}

TEST_F(Documents, LookupsFindTheOpenDocumentByIdOrAnySpellingOfItsPath) {
  const stdfs::path spec = work() / "book" / "docs" / "spec.md";
  // Opened by its plain path; each of the other spellings must lead back to this document and not
  // to a new one.
  auto opened = result_of(open(spec));
  const std::string id = text_of(opened, "id");
  // A path through this link shares no spelling with the opened one from `linked` on, so it
  // matches only if links are followed on disk.
  stdfs::create_directory_symlink(work() / "book", work() / "linked");
  for (const std::string& target :
       {id, spec.string(), (work() / "book/docs/../docs/spec.md").string(), (work() / "book/docs//spec.md").string(),
        (work() / "linked/docs/spec.md").string()}) {
    auto got = call("document.get", {{"target", target}});
    EXPECT_EQ(text_of(result_of(got), "id"), id) << target;
  }
  auto [code, message] = error_of(call("document.get", {{"target", "d99"}}));
  EXPECT_EQ(code, "not_found");
  EXPECT_NE(message.find("unknown document `d99`"), std::string::npos) << message;
}

// A path the disk no longer has is matched by its pieces alone: a trailing separator,
// "." and a step down and back up name the same folder, before and after it is gone.
TEST_F(Documents, ABookWhoseFolderIsGoneIsFoundByAnySpellingOfItsPath) {
  const stdfs::path book = work() / "gone";
  write_text(book / "index.md", "# Gone\n");
  const std::string id = text_of(result_of(open(book)), "id");
  // The folder x is never created, so `/x/..` cannot be followed on disk even while the book is
  // there. `/../gone` leaves the book's folder and comes back to it by name.
  const std::string spellings[] = {"", "/", "/.", "//", "/x/..", "/./", "/x/../.", "/../gone"};
  // The same spellings run twice, and `when` tells in a failure message whether the folder was
  // still there.
  auto find_each = [&](std::string_view when) {
    for (const std::string& spelling : spellings) {
      const std::string target = book.string() + spelling;
      auto got = call("document.get", {{"target", target}});
      EXPECT_EQ(text_of(result_of(got), "id"), id) << when << ": " << target;
    }
  };
  find_each("on disk");
  stdfs::remove_all(book);
  find_each("gone");
}

TEST_F(Documents, AShownFileThatIsGoneReadsAsMissing) {
  const stdfs::path flow = work() / "flow.mmd";
  write_text(flow, "flowchart TD\n  A --> B\n");
  auto opened = result_of(open(flow));
  EXPECT_TRUE(opened.as_object().at("exists").as_bool());
  stdfs::remove(flow);
  // The reading happens at the time of the call: the file is gone since the open, so the view says
  // so, and no error is raised for it.
  auto view = result_of(call("document.get", {{"target", text_of(opened, "id")}}));
  EXPECT_FALSE(view.as_object().at("exists").as_bool());
  EXPECT_EQ(text_of(view, "source"), "");
  // The path still finds the document although nothing is left on disk to resolve it against.
  EXPECT_EQ(text_of(view, "id"), text_of(result_of(call("document.get", {{"target", flow.string()}})), "id"));
}

TEST_F(Documents, SessionsAreCreatedListedRetitledAndClosed) {
  auto one = result_of(call("session.create", {{"name", "alpha"}, {"cwd", work().string()}}));
  EXPECT_EQ(text_of(one, "id"), "s1");
  // What a new session starts with when the call says nothing about it.
  EXPECT_TRUE(one.as_object().at("auto_send").as_bool());
  EXPECT_FALSE(one.as_object().at("auto_resolve").as_bool());
  auto two = result_of(call("session.create", {{"cwd", (work() / "book").string()}}));
  // Without a name the session takes the last piece of its `cwd`.
  EXPECT_EQ(text_of(two, "name"), "book");

  // A name is taken only while its session is live: the same creation succeeds at the end of this
  // test, after alpha was closed.
  auto [code, message] = error_of(call("session.create", {{"name", "alpha"}}));
  EXPECT_EQ(code, "invalid_request");
  EXPECT_EQ(message, "a live session named `alpha` already exists");
  EXPECT_EQ(error_of(call("session.create", {{"cwd", "proj"}})).second,
            "proj is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
            "directory it runs in");

  // The title is stored without the spaces around it. One of spaces alone counts as none, and the
  // member is then absent from the answer, not empty.
  auto titled = result_of(call("session.title", {{"target", "alpha"}, {"title", "  Plan  "}}));
  EXPECT_EQ(text_of(titled, "title"), "Plan");
  auto cleared = result_of(call("session.title", {{"target", "s1"}, {"title", "   "}}));
  EXPECT_FALSE(cleared.as_object().contains("title"));

  // Opened through the session's name; the list then carries the document under the session's id
  // s1.
  result_of(open(work() / "book", {{"session", "alpha"}}));
  auto list = result_of(call("session.list", {}));
  ASSERT_EQ(list.as_array().size(), 2u);
  EXPECT_EQ(text_of(list.as_array()[0], "id"), "s1");
  EXPECT_EQ(text_of(list.as_array()[1], "id"), "s2");
  EXPECT_EQ(number_of(list.as_array()[0], "unread_comments"), 0u);
  EXPECT_EQ(list.as_array()[0].at_pointer("/documents/0/id").as_string(), "d1");

  // Closing a session takes its documents along: the closed session lists none, and d1 turns up
  // only when closed documents are asked for.
  auto closed = result_of(call("session.close", {{"target", "alpha"}}));
  EXPECT_TRUE(closed.as_object().at("closed").as_bool());
  EXPECT_TRUE(closed.as_object().at("documents").as_array().empty());
  EXPECT_EQ(result_of(call("session.list", {})).as_array().size(), 1u);
  EXPECT_EQ(result_of(call("session.list", {{"include_closed", true}})).as_array().size(), 2u);
  EXPECT_TRUE(result_of(call("document.list", {})).as_array().empty());
  auto all = result_of(call("document.list", {{"include_closed", true}}));
  ASSERT_EQ(all.as_array().size(), 1u);
  EXPECT_EQ(number_of(all.as_array()[0], "unread_comments"), 0u);
  EXPECT_EQ(text_of(result_of(call("session.create", {{"name", "alpha"}})), "id"), "s4");  // the refused creation skipped s3
  // An unknown session is an error of its own kind, `not_found`, whereas a bad creation is
  // `invalid_request`.
  EXPECT_EQ(error_of(call("session.get", {{"target", "nope"}})),
            (std::pair<std::string, std::string>{"not_found", "unknown session `nope`"}));
}

TEST_F(Documents, AnUnknownSessionNameCreatesItBesideTheDocument) {
  auto opened = result_of(open(work() / "book", {{"session", "review"}}));
  auto session = result_of(call("session.get", {{"target", "review"}}));
  EXPECT_EQ(text_of(opened, "session_id"), text_of(session, "id"));
  // The new session's `cwd` is the folder that holds the book, not the book's own folder.
  EXPECT_EQ(text_of(session, "cwd"), work().string());
}

// d1 belongs to session a, d2 to session b, and d3 to a call that named none. Closing d2 leaves
// two documents in the plain list and three with the closed ones.
TEST_F(Documents, DocumentListFiltersBySessionAndClosing) {
  result_of(open(work() / "book", {{"session", "a"}}));
  result_of(open(work() / "plan.md", {{"session", "b"}}));
  result_of(open(work() / "book" / "docs" / "spec.md"));
  EXPECT_EQ(result_of(call("document.list", {})).as_array().size(), 3u);
  auto of_a = result_of(call("document.list", {{"session", "a"}}));
  ASSERT_EQ(of_a.as_array().size(), 1u);
  EXPECT_EQ(text_of(of_a.as_array()[0], "id"), "d1");
  EXPECT_TRUE(result_of(call("document.close", {{"target", "d2"}})).as_object().at("closed").as_bool());
  EXPECT_EQ(result_of(call("document.list", {})).as_array().size(), 2u);
  EXPECT_EQ(result_of(call("document.list", {{"include_closed", true}})).as_array().size(), 3u);
  // A filter by a session that does not exist is refused, not answered with an empty list.
  EXPECT_EQ(error_of(call("document.list", {{"session", "zzz"}})).second, "unknown session `zzz`");
}

// Closing and reopening keep the revision; reopening announces the document as opened.
TEST_F(Documents, ReopeningKeepsTheRevisionAndAnnouncesTheDocumentOpened) {
  auto opened = result_of(open(work() / "book"));
  EXPECT_TRUE(result_of(call("document.close", {{"target", (work() / "book").string()}})).as_object().at("closed").as_bool());
  // Taken between closing and reopening, so the events read below can only be those of the
  // reopening.
  const auto cursor = number_of(result_of(call("document.get", {{"target", "d1"}})), "cursor");
  EXPECT_FALSE(result_of(call("document.reopen", {{"target", "d1"}})).as_object().at("closed").as_bool());
  auto view = result_of(call("document.get", {{"target", "d1"}}));
  EXPECT_EQ(number_of(view, "revision"), number_of(opened, "revision"));
  EXPECT_FALSE(view.as_object().at("closed").as_bool());
  auto events = result_of(call("events.wait", {{"since", cursor}, {"timeout_ms", 1000}}));
  // Exactly one event: reopening does not also announce a change.
  ASSERT_EQ(events.at_pointer("/events").as_array().size(), 1u) << json::to_compact(events);
  EXPECT_EQ(events.at_pointer("/events/0/kind").as_string(), "document_opened");
}

// The human's folded blocks and reading place are kept as given, by document id only,
// and change neither the revision nor the time of the document.
TEST_F(Documents, FoldsAndReadingPlaceAreKeptAsGiven) {
  auto opened = result_of(open(work() / "book"));
  // The page, the place and the time come from the caller; the checks below expect them back
  // unchanged.
  const json::object reading = {{"page", "docs/spec"}, {"scroll", 0.5}, {"at", "2026-01-02T03:04:05Z"}};
  EXPECT_TRUE(result_of(call("document.folds", {{"target", "d1"}, {"page", "index"},
                                                {"folds", json::object{{"Details", true}, {"Notes", false}}}}))
                  .as_object().at("kept").as_bool());
  // A page the book does not have is accepted as well: the key is not checked against the book.
  EXPECT_TRUE(result_of(call("document.folds", {{"target", "d1"}, {"page", "nowhere"}, {"folds", json::object{{"x", true}}}}))
                  .as_object().at("kept").as_bool());
  // An empty set of folds removes the page's entry, so `nowhere` is missing from the folds read
  // back below and only `index` remains.
  EXPECT_TRUE(result_of(call("document.folds", {{"target", "d1"}, {"page", "nowhere"}, {"folds", json::object{}}}))
                  .as_object().at("kept").as_bool());
  EXPECT_TRUE(result_of(call("document.reading", {{"target", "d1"}, {"reading", reading}})).as_object().at("kept").as_bool());

  auto view = result_of(call("document.get", {{"target", "d1"}}));
  EXPECT_EQ(json::to_compact(view.at_pointer("/folds")), R"({"index":{"Details":true,"Notes":false}})");
  EXPECT_EQ(view.at_pointer("/reading/page").as_string(), "docs/spec");
  EXPECT_EQ(view.at_pointer("/reading/at").as_string(), "2026-01-02T03:04:05Z");
  EXPECT_EQ(number_of(view, "revision"), number_of(opened, "revision"));
  EXPECT_EQ(text_of(view, "updated_at"), text_of(opened, "updated_at"));
  // The cursor equals the one from opening, which shows that four calls to keep state raised
  // nothing.
  EXPECT_EQ(number_of(view, "cursor"), number_of(opened, "cursor"));  // no event

  const std::string path = (work() / "book").string();
  // `document.get` would accept this path. These two calls take only an id, and the refusal
  // repeats the target as it was given.
  EXPECT_EQ(error_of(call("document.folds", {{"target", path}, {"page", "index"}, {"folds", json::object{}}})),
            (std::pair<std::string, std::string>{"not_found", "unknown document `" + path + "`"}));
  EXPECT_EQ(error_of(call("document.reading", {{"target", path}, {"reading", reading}})).second,
            "unknown document `" + path + "`");
}

// The pages' own state beside the conversation is kept as the JSON they sent, whatever
// value it is, and given back so; null is none.
TEST_F(Documents, TheConversationsScrollAndPeekAreKeptAsThePagesSentThem) {
  result_of(open(work() / "book"));
  const std::string at = R"("at":"2026-01-02T03:04:05Z")";
  // Each pair is what is sent and what must come back of the two members: a number, a string
  // beside an object, a nested object, and null for both. Sending replaces the whole reading, so
  // the `peek` of the second case must not survive into the third.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"page":"index","conversation_scroll":120,)" + at + "}", R"({"conversation_scroll":120})"},
      {R"({"page":"index","conversation_scroll":"s","peek":{"a":1},)" + at + "}",
       R"({"conversation_scroll":"s","peek":{"a":1}})"},
      {R"({"page":"index","conversation_scroll":{"message":"r2","share":0.5,"new":[true]},)" + at + "}",
       R"({"conversation_scroll":{"message":"r2","share":0.5,"new":[true]}})"},
      {R"({"page":"index","conversation_scroll":null,"peek":null,)" + at + "}", R"({})"},
  };
  for (const auto& [sent, kept] : cases) {
    SCOPED_TRACE(sent);
    EXPECT_TRUE(result_of(call("document.reading", {{"target", "d1"}, {"reading", json::parse(sent)}}))
                    .as_object().at("kept").as_bool());
    const auto reading = result_of(call("document.get", {{"target", "d1"}})).at_pointer("/reading").as_object();
    // Copies only the two members under test. They are added in a fixed order because the
    // comparison is on text, where the order of the members counts.
    json::object beside;
    for (const char* key : {"conversation_scroll", "peek"}) {
      if (const auto* value = reading.if_contains(key)) beside[key] = *value;
    }
    EXPECT_EQ(json::to_compact(beside), kept);
  }
}

// Probing or revealing an agent fails only when the session is not found; what the
// agent's transport answers is part of the reply.
TEST_F(Documents, ProbeAndRevealAnswerForAgentsNobodyAnswersTo) {
  // No session exists yet, so there is nowhere to look for the agent, and the call itself fails.
  EXPECT_EQ(error_of(call("session.reveal", {{"name", "x"}})),
            (std::pair<std::string, std::string>{"not_found", "there is no live session to attach to"}));
  result_of(call("session.create", {{"name", "work"}, {"cwd", work().string()}}));
  // Now the session is found and the missing agent is reported inside a successful result, beside
  // `focused`.
  EXPECT_EQ(json::to_compact(result_of(call("session.reveal", {{"target", "work"}, {"name", "x"}}))),
            R"({"focused":false,"error":"no such agent is attached to this session"})");
  // Without a target the call answers for the one live session.
  EXPECT_EQ(json::to_compact(result_of(call("session.probe", {}))),
            R"({"reachable":false,"gone":false,"error":"no such agent is attached to this session"})");
}

// A new document touches its session; opening it again does not.
TEST_F(Documents, ANewDocumentTouchesItsSession) {
  result_of(call("session.create", {{"name", "work"}, {"cwd", work().string()}}));
  const auto created = text_of(result_of(call("session.get", {{"target", "work"}})), "updated_at");
  // Each touch is stamped only once the clock has passed the stamp before it, so a touch
  // that happened shows as a new stamp.
  const auto clock_passes = [](const std::string& stamp) {
    const auto at = time::parse_rfc3339(stamp);
    ASSERT_TRUE(at) << stamp;
    ASSERT_TRUE(eventually([&] { return time::Timestamp::now() > *at; }));
  };
  // Without this wait the open could fall on the same stamp as the creation, and a real touch
  // would look like none.
  clock_passes(created);
  result_of(open(work() / "book", {{"session", "work"}}));
  const auto touched = text_of(result_of(call("session.get", {{"target", "work"}})), "updated_at");
  EXPECT_NE(touched, created);
  // Needed for the opposite check: if the second open did touch the session, its stamp would now
  // have to differ, so equal stamps prove that it did not.
  clock_passes(touched);
  result_of(open(work() / "book", {{"session", "work"}}));
  EXPECT_EQ(text_of(result_of(call("session.get", {{"target", "work"}})), "updated_at"), touched);
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// Uses the same `Documents` fixture, because an unnamed namespace opened again in one source file
// is the same namespace.
TEST_F(Documents, PageGetAnswersBlocksWithKeysAndLinesAndDiagnosticsInOrder) {
  auto opened = result_of(open(work() / "book"));
  auto page = result_of(call("page.get", {{"document", "d1"}, {"page", "docs/flows"}}));
  EXPECT_EQ(text_of(page, "document_id"), "d1");
  EXPECT_EQ(text_of(page, "id"), "docs/flows");
  EXPECT_TRUE(page.as_object().at("exists").as_bool());
  const auto& blocks = page.as_object().at("blocks").as_array();
  ASSERT_FALSE(blocks.empty());
  // The key is made from the heading `Flows B`. The line is counted in the file as it stands on
  // disk, so the front matter above the heading counts too and the first block starts at 4.
  EXPECT_EQ(text_of(blocks[0], "key"), "flows-b");
  EXPECT_EQ(number_of(blocks[0], "start_line"), 4u);
  const auto& diagnostics = page.as_object().at("diagnostics").as_array();
  // The order is part of the check: the mismatch of titles comes before the diagram that is not on
  // disk.
  ASSERT_EQ(diagnostics.size(), 2u) << json::to_compact(page.as_object().at("diagnostics"));
  EXPECT_EQ(text_of(diagnostics[0], "message"),
            "`title` says \"Flows\", the heading \"Flows B\". The heading is the title: change both, or drop `title`");
  EXPECT_EQ(text_of(diagnostics[1], "message"), "the diagram docs/login.mmd is not on disk");
  EXPECT_EQ(text_of(diagnostics[1], "severity"), "error");
  const auto& diagrams = page.as_object().at("diagrams").as_array();
  // A diagram whose file is missing keeps its place in the list with `exists` false, so the
  // entries still match the diagrams the page names.
  ASSERT_EQ(diagrams.size(), 2u);
  EXPECT_FALSE(diagrams[0].as_object().at("exists").as_bool());
  EXPECT_TRUE(diagrams[1].as_object().at("exists").as_bool());
  EXPECT_EQ(text_of(diagrams[1], "format"), "mermaid");

  // No page: the home page; the book's folder names the document as well as its id.
  auto home = result_of(call("page.get", {{"document", (work() / "book").string()}}));
  EXPECT_EQ(text_of(home, "id"), "index");
  // Page keys are compared with their case, so `Index` does not find `index`.
  EXPECT_EQ(error_of(call("page.get", {{"document", "d1"}, {"page", "Index"}})),
            (std::pair<std::string, std::string>{"invalid_request", "d1 has no page `Index`"}));
  // With `archived` set only the archive is searched, and a live page is not found there.
  EXPECT_EQ(error_of(call("page.get", {{"document", "d1"}, {"page", "index"}, {"archived", true}})),
            (std::pair<std::string, std::string>{"invalid_request", "the archive of d1 has no page `index`"}));
  // An archived page is read only as one: its key alone names no page of the book.
  write_text(work() / "book" / "archive" / "2026-01-02-030405" / "old.md", "# Old\n\nGone.\n");
  const std::string archived_key = "archive/2026-01-02-030405/old";
  EXPECT_EQ(text_of(result_of(call("page.get", {{"document", "d1"}, {"page", archived_key}, {"archived", true}})), "id"),
            archived_key);
  // False and a member left out must mean the same. Null is only this loop's sign for leaving it
  // out; it is never sent.
  for (const json::value& archived : {json::value(false), json::value(nullptr)}) {
    json::object request{{"document", "d1"}, {"page", archived_key}};
    if (!archived.is_null()) request["archived"] = archived;
    EXPECT_EQ(error_of(call("page.get", request)),
              (std::pair<std::string, std::string>{"invalid_request", "d1 has no page `" + archived_key + "`"}));
  }

  const stdfs::path flow = work() / "flow.mmd";
  write_text(flow, "flowchart TD\n  A --> B\n");
  auto diagram = result_of(open(flow));
  // The kind of the document is checked although no page was named: a diagram has no home page to
  // fall back on.
  EXPECT_EQ(error_of(call("page.get", {{"document", text_of(diagram, "id")}})).second,
            text_of(diagram, "id") + " is a diagram, not a book of pages");
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

// Links into git branches are checked while a page renders: a branch the book's
// repository lacks, or a book in no repository, is a warning of the page.
TEST_F(Documents, PagesWarnOfBranchLinksThatLeadNowhere) {
  const stdfs::path repo = work() / "repo";
  write_text(repo / "book" / "index.md", "# Home\n\nSee [main](branch:main/book/index.md) and [gone](branch:gone/x.md).\n");
  // The name and address are given on the command line, so the commit does not depend on a git
  // configuration of the machine running the test. The folder is quoted for the shell.
  const std::string git = "git -C '" + repo.string() + "' -c user.name=t -c user.email=t@t ";
  // A branch exists only once it has a commit, so an empty one is made. index.md is never added to
  // it, and the link to `main/book/index.md` still draws no warning: the branch is what gets
  // checked, not the file in it.
  ASSERT_EQ(std::system((git + "init -q -b main && " + git + "commit -q --allow-empty -m start").c_str()), 0);
  write_text(work() / "loose" / "index.md", "# Loose\n\nSee [main](branch:main/index.md).\n");

  struct Case {
    stdfs::path book;
    std::vector<std::string> warnings;
  };
  // The message names the repository by its canonical path, which can differ from the path used
  // here when the temporary folder is reached through a link. The second case needs a temporary
  // folder that does not itself lie in a repository.
  const std::vector<Case> cases = {
      {repo / "book", {"the link to `branch:gone/x.md` names no branch of " + stdfs::canonical(repo).string()}},
      {work() / "loose", {"the link to `branch:main/index.md` finds no git repository"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.book.string());
    const std::string id = text_of(result_of(open(c.book)), "id");
    auto page = result_of(call("page.get", {{"document", id}}));
    std::vector<std::string> warnings;
    for (const auto& diagnostic : page.as_object().at("diagnostics").as_array())
      warnings.push_back(text_of(diagnostic, "message"));
    // Compares the whole list, so a warning about the good link to main, or any other diagnostic
    // of the page, fails too.
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(Documents, APagesTableBecomesLinkedPagesInsideTheBookOnly) {
  const stdfs::path book = work() / "migrate" / "book";
  // Opening is what converts the table; everything below is read from the files it left behind.
  auto opened = result_of(open(book));
  const std::string toml = read_text(book / "zenip.toml");
  EXPECT_EQ(toml.find("[[pages]]"), std::string::npos) << toml;
  EXPECT_NE(toml.find("[[sections]]\nid = \"guides\"\ntitle = \"Guides\""), std::string::npos) << toml;

  const stdfs::path design = book / "guides" / "design.md";
  ASSERT_TRUE(stdfs::exists(design));
  // The path counts from the new page's folder: from book/guides, `../../notes/design.md` is
  // migrate/notes/design.md. The notes stay where they were, and only a page pointing to them is
  // added.
  EXPECT_EQ(read_text(design), "---\nfile: ../../notes/design.md\norder: -2\n---\n");
  // A section that would lead out of the book is taken by its slug, inside the book.
  EXPECT_FALSE(stdfs::exists(work() / "outside"));
  EXPECT_FALSE(stdfs::exists(work().parent_path() / "outside"));
  EXPECT_TRUE(stdfs::exists(book / "outside" / "escape.md"));

  // Read from the very first event, since the renames happen during the open above, and filtered
  // to the kind of interest.
  auto events = result_of(call("events.wait", {{"since", 0}, {"kinds", json::array{"page_renamed"}}, {"timeout_ms", 1000}}));
  const std::string text = json::to_compact(events);
  EXPECT_NE(text.find("\"previous\":\"linked/notes/design\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"from\":\"Design notes\""), std::string::npos) << text;

  // A second open finds nothing more to do and writes nothing.
  result_of(open(book));
  // `toml` was read after the first open, so equality means that the second open left the file
  // alone.
  EXPECT_EQ(read_text(book / "zenip.toml"), toml);
  // One entry in the folder: converting again would have shown up as a second page beside
  // design.md.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(book / "guides"), stdfs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zenip::testing
