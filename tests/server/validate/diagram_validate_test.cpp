// `diagram.validate` on a real server: the reports of diagram files and books, and the
// refusals of paths the server cannot take.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Null stands both for a reply that is not an object and for an object without the key, so callers
// assert on it before they dereference it. The pointer leads into `reply`, which has to outlive
// it.
const json::value* member(const json::value& reply, std::string_view key) {
  const json::object* object = reply.if_object();
  return object != nullptr ? object->if_contains(key) : nullptr;
}

// Turns whatever the JSON pointer finds into text, so that one table column can hold every
// expected value: a string comes back bare, anything else as compact JSON, as when `/ok` gives
// `true`. With the error code passed in, a pointer that leads nowhere yields null instead of
// throwing, and "(none)" then shows up in the failed comparison.
std::string text_at(const json::value& value, std::string_view pointer) {
  boost::system::error_code error;
  const json::value* found = value.find_pointer(pointer, error);
  if (found == nullptr) return "(none)";
  return found->is_string() ? std::string(found->get_string()) : json::to_compact(*found);
}

TEST(DiagramValidate, AnswersReportsAndRefusesWhatItCannotTake) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  stdfs::create_directories(home);
  write_text(dir / "good.mmd", "flowchart TD\n  A --> B\n");
  write_text(dir / "bad.mmd", "flowchart TD\n  A --> B --> ;;\n");
  // A step left blank and sized to nothing, with labelled arrows to and from it: the
  // page draws it.
  write_text(dir / "blank.mmd",
             "flowchart TD\n  a -->|go| gap[ ]:::empty\n  gap -->|then| b\n  classDef empty width:0px,height:0px;\n");
  stdfs::create_directories(dir / "book");
  // The page has a link to an anchor that no heading here provides as well as the http block, yet
  // the case below expects the block's message at `/findings/0`, so the order of the findings
  // matters to it.
  write_text(dir / "book" / "index.md", "# Home\n\nSee [there](#nowhere).\n\n```http\nFETCH https://x\n```\n");
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  LineClient client = LineClient::to(home);

  struct Case {
    const char* name;
    json::value params;
    std::string pointer;   // into the result, or into the error when `code` is set
    std::string expected;  // the text there
    // Left null, the row expects a `result`; set, it expects an `error` with this code.
    const char* code = nullptr;
  };
  const std::string good = (dir / "good.mmd").string();
  // The folder `x` is never created, so the dotted path can only come back as `good` if `x/..` is
  // folded away in the text of the path.
  const Case cases[] = {
      {"a good diagram, checked by Mermaid", json::object{{"path", good}, {"format", nullptr}}, "/checked_by", "mermaid"},
      {"a dotted path is made normal", json::object{{"path", (dir / "x" / ".." / "good.mmd").string()}}, "/path", good},
      {"a broken diagram", json::object{{"path", (dir / "bad.mmd").string()}}, "/diagnostics/0/severity", "error"},
      {"a diagram with a blank step sized to nothing", json::object{{"path", (dir / "blank.mmd").string()}},
       "/ok", "true"},
      {"a book, as an array of the params", json::array{(dir / "book").string()}, "/format", "book"},
      {"the http block of a book page", json::object{{"path", (dir / "book").string()}}, "/findings/0/message",
       "http home/2: unknown method FETCH"},
      {"the mermaid format names a folder as one file",
       json::object{{"path", (dir / "book").string()}, {"format", "mermaid"}}, "/unverified_reason",
       "there is nothing to hand the renderer"},
      {"a relative path", json::object{{"path", "good.mmd"}}, "/message",
       "good.mmd is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
       "directory it runs in",
       "invalid_request"},
      {"a path that is no string", json::object{{"path", 5}}, "/code", "invalid_params", "invalid_params"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json::value reply = client.call("diagram.validate", c.params);
    // Both branches assert that the member is there before dereferencing it. A failed assertion
    // leaves the whole test, so the rows after it do not run; a failed EXPECT lets them go on.
    if (c.code != nullptr) {
      ASSERT_NE(member(reply, "error"), nullptr) << json::to_compact(reply);
      EXPECT_EQ(text_at(*member(reply, "error"), "/code"), c.code);
      EXPECT_EQ(text_at(*member(reply, "error"), c.pointer), c.expected);
    } else {
      ASSERT_NE(member(reply, "result"), nullptr) << json::to_compact(reply);
      EXPECT_EQ(text_at(*member(reply, "result"), c.pointer), c.expected) << json::to_compact(reply);
    }
  }
}

}  // namespace
}  // namespace zenip::testing
