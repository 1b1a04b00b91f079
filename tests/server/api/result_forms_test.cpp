// The answer each method gives, as its result writer forms it: the keys in their
// order (a record that embeds another writes the embedded keys first, then its own),
// keys left out rather than written as null, lists as arrays, and a path that is no
// UTF-8 failing the writer with "internal".
#include <gtest/gtest.h>

#include "server/api/result_form_checks.hpp"
#include "server/settings_feature/settings_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using namespace forms;

// Takes the `result` member out of a whole reply. A reply without one, such as an error, is
// recorded as a failure with its full text and yields a null value, so the caller still goes on.
// The check is an EXPECT because ASSERT can't be used in a function that returns a value.
json::value result_of(const json::value& reply) {
  EXPECT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
  const auto* result = reply.as_object().if_contains("result");
  return result != nullptr ? *result : json::value();
}

// All rows run against one server and one book, in table order, and later rows build on earlier
// ones: `session.title` and `session.close` need the "second" session that the `session.create`
// row makes, and `folder.facts` asks for the folder that `folder.create` was given as "Plans".
// Keep that order when adding or moving rows.
TEST(ResultForms, EachMethodAnswersWithItsRecordsKeysInOrder) {
  SettingsServer server(std::map<std::string, std::string>{{"ZENIP_NOW", "2026-12-17T09:00:00Z"}});
  const auto book = server.dir / "book";
  write_text(book / "index.md", "# Book\n\nText.\n");
  // Held in a variable because the `page.save` row sends this same text as its `base`; the file
  // and the base must stay equal.
  const std::string draft_text = "# Draft\n\nFirst words.\n";
  write_text(book / "plan.md", "# Plan\n\n- [ ] a step\n");
  write_text(book / "draft.md", draft_text);
  write_text(server.dir / "flow.mmd", "flowchart TD\n  A --> B\n");
  write_text(server.dir / "notes.txt", "kept for later\n");
  // Lies outside `book`, so the `page.link` row links a file that is not already one of the book's
  // own.
  write_text(server.dir / "elsewhere" / "loose.md", "# Loose\n");
  // Without `params` the request carries JSON null, as the rows with `nullptr` do.
  auto call = [&](std::string_view method, json::value params = nullptr) {
    return result_of(server.socket_call(method, params));
  };
  json::value session = call("session.create", json::object{{"name", "forms"}});
  const std::string session_id(session.at("id").as_string());
  // The document is opened in the session by its name, not its id. Its own id is copied out
  // because most rows below address the document through it.
  json::value document = call("document.open", json::object{{"path", book.string()}, {"session", "forms"}});
  const std::string document_id(document.at("id").as_string());
  json::value comment =
      call("comment.add", json::object{{"document", document_id}, {"body", "A remark"}, {"author", "user"}});

  // Used with `within`, so keys may be missing but not swapped, and the first must be "page". For
  // example page, title, undo passes, while page, undo, title fails: the search for "title" starts
  // at "undo" and reaches the end of the list.
  const std::vector<std::string> page_change = {"page", "title", "links", "threads", "sub_pages",
                                                "undo", "deleted", "link", "renamed", "filed"};
  // `tail_is` compares just the last six keys of a session answer with these. Keys before them are
  // not looked at, so a change there goes unnoticed here, while a new key written after "cursor"
  // shifts the tail and fails.
  const std::vector<std::string> session_tail = {"url", "documents", "open_comments", "unread_comments", "listeners",
                                                 "cursor"};
  // `check` returns nothing, so a fatal ASSERT inside it leaves that check alone and the loop goes
  // on with the next row.
  struct Case {
    std::string method;
    json::value params;
    std::function<void(const json::value&)> check;
  };
  // The parameters of every row are evaluated here, before the first row is called. A row can
  // therefore use ids from the setup above but not an id that another row's answer would give;
  // such rows use a name instead, like "second" or "plans".
  const std::vector<Case> cases = {
      {"status", nullptr,
       [](const json::value& answer) {
         // These two keys may be present or absent. Removing them first lets the remaining keys be
         // compared exactly, which also means their own position is not tested.
         auto keys = keys_of(answer);
         std::erase(keys, "commit");
         std::erase(keys, "committed");
         EXPECT_EQ(keys, (std::vector<std::string>{"version", "pid", "url", "local_url", "socket", "sessions",
                                                   "documents", "open_comments", "listeners", "notifiers", "cursor",
                                                   "started_at", "app_key_required"}));
       }},
      {"session.get", json::object{{"target", session_id}}, tail_is(session_tail)},
      {"session.list", nullptr, array_of(tail_is(session_tail))},
      {"document.get", json::object{{"target", document_id}}, tail_is({"url", "cursor"})},
      {"document.open", json::object{{"path", book.string()}}, tail_is({"url", "cursor"})},
      {"start.create", json::object{{"place", (server.dir / "new").string()}, {"name", "Notes"}}, tail_is({"url", "cursor"})},
      {"document.list", nullptr, array_of(tail_is({"unread_comments"}))},
      {"comment.resolve", json::object{{"target", comment.at("id")}}, tail_is({"url"})},
      {"comment.list", json::object{{"document", document_id}},
       array_of([](const json::value& entry) { EXPECT_FALSE(keys_of(entry).empty()); })},
      {"clock.show", nullptr, exactly({"now", "fixed"})},
      {"ui.url", json::object{{"target", document_id}}, exactly({"url"})},
      {"config.get", json::object{{"key", "appearance.page_width"}},
       [](const json::value& answer) {
         // Only the first three keys are fixed and more may follow. The size is asserted first
         // because the next lines index the vector.
         auto keys = keys_of(answer);
         ASSERT_GE(keys.size(), 3U);
         EXPECT_EQ((std::vector<std::string>{keys[0], keys[1], keys[2]}),
                   (std::vector<std::string>{"key", "value", "source"}));
       }},
      {"formats.list", nullptr,
       array_of(exactly({"id", "name", "extensions", "kinds", "renderer"}))},
      {"diagram.validate", json::object{{"path", (server.dir / "flow.mmd").string()}},
       exactly({"ok", "path", "format", "kind", "checked_by", "diagnostics"})},
      {"events.wait", json::object{{"since", 0}, {"timeout", 0}}, exactly({"cursor", "events", "timed_out"})},
      {"start.places", nullptr, exactly({"places"})},
      {"search", json::object{{"query", "Book"}}, exactly({"hits", "counts"})},
      {"plugin.list", json::object{},
       [](const json::value& answer) {
         // `front()` on an empty vector is undefined, hence the fatal check before it.
         auto keys = keys_of(answer);
         ASSERT_FALSE(keys.empty()) << json::to_compact(answer);
         EXPECT_EQ(keys.front(), "plugins") << json::to_compact(answer);
       }},
      {"session.create", json::object{{"name", "second"}}, tail_is(session_tail)},
      {"session.title", json::object{{"target", "second"}, {"title", "Second look"}}, tail_is(session_tail)},
      {"session.close", json::object{{"target", "second"}}, tail_is(session_tail)},
      {"comment.reopen", json::object{{"target", comment.at("id")}}, tail_is({"url"})},
      {"comment.title", json::object{{"target", comment.at("id")}, {"title", "A title"}}, tail_is({"url"})},
      {"comment.favorite", json::object{{"comment", comment.at("id")}, {"favorite", true}}, tail_is({"url"})},
      {"page.get", json::object{{"document", document_id}, {"page", "plan"}},
       [](const json::value& answer) { EXPECT_TRUE(answer.is_object() && !answer.as_object().empty()); }},
      {"page.facts", json::object{{"document", document_id}, {"page", "plan"}},
       within({"page", "title", "path", "threads", "sub_pages", "links", "linked_from"})},
      {"page.property", json::object{{"document", document_id}, {"page", "plan"}, {"name", "status"}, {"value", "done"}},
       within({"page", "properties", "progress", "checklists", "source", "hash"})},
      {"page.save",
       json::object{{"document", document_id}, {"page", "draft"}, {"base", draft_text}, {"source", "# Draft\n\nMore.\n"}},
       within({"source", "hash", "conflicts"})},
      {"page.title", json::object{{"document", document_id}, {"page", "plan"}, {"title", "Plan B"}}, within(page_change)},
      {"page.create", json::object{{"document", document_id}}, within(page_change)},
      {"page.browse", json::object{{"document", document_id}, {"dir", book.string()}},
       within({"dir", "parent", "entries"})},
      {"folder.create", json::object{{"document", document_id}, {"title", "Plans"}},
       within({"folder", "title", "pages", "links", "threads", "undo"})},
      {"folder.facts", json::object{{"document", document_id}, {"folder", "plans"}},
       within({"folder", "title", "pages", "links", "threads", "entries", "titled"})},
      {"favorites.order", json::object{{"document", document_id}, {"favorites", json::array{}}},
       array_of([](const json::value& entry) { EXPECT_TRUE(entry.is_string()); })},
      {"ui.show", json::object{{"document", document_id}}, within({"tab", "shown", "raised", "browser", "reason"})},
      {"attachment.add", json::object{{"path", (server.dir / "notes.txt").string()}},
       exactly({"id", "name", "path", "mime", "size"})},
      {"page.link", json::object{{"document", document_id}, {"path", (server.dir / "elsewhere" / "loose.md").string()}},
       within({"page", "path", "file", "already", "archived"})},
      {"clock.advance", json::object{{"by", "1m"}}, exactly({"now", "fixed"})},
      {"dictation.detect", json::object{{"text", "so um we should like ship it today"}},
       within({"dictation", "via", "score"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    json::value answer = call(c.method, c.params);
    // For a list answer made by `array_of` the default minimum is zero entries, so an empty array
    // passes without its entry check ever running.
    c.check(answer);
    // Looks at the answer itself and its top-level keys. Nulls nested deeper, or inside the
    // entries of an array, are not seen. A failed call, which gives a null answer, is reported
    // here as well.
    EXPECT_FALSE(holds_null(answer)) << json::to_compact(answer);
  }
}

TEST(ResultForms, APathThatIsNoUtf8FailsTheWriterWithInternal) {
  SettingsServer server;
  const auto book = server.dir / "book";
  write_text(book / "index.md", "# Book\n");
  // In UTF-8 the byte 0xE9 opens a three-byte sequence, and here nothing follows it, so the name
  // is invalid. The file system must accept such bytes in names, as Linux ones commonly do;
  // otherwise this call throws.
  stdfs::create_directories(book / std::string("caf\xe9"));
  json::value opened = result_of(server.socket_call("document.open", json::object{{"path", book.string()}}));
  // The reply is kept whole, not passed through `result_of`, because the error is what is wanted.
  // The `dir` sent is the book itself; the broken name is that of an entry inside it.
  json::value reply =
      server.socket_call("page.browse", json::object{{"document", opened.at("id")}, {"dir", book.string()}});
  const auto* error = reply.as_object().if_contains("error");
  ASSERT_NE(error, nullptr) << json::to_compact(reply);
  // Comparing the compact text fixes the order of the two keys and rules out further ones, besides
  // checking their values.
  EXPECT_EQ(json::to_compact(*error), R"({"code":"internal","message":"path contains invalid UTF-8 characters"})");
}

}  // namespace
}  // namespace zenip::testing
