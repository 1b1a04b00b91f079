// The pure parts of the `working`, `task` and `view` arms: the parameter objects with
// their keys in order, and what the arms make of the server's answers.
#include <gtest/gtest.h>

#include <functional>

#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "core/error.hpp"
#include "core/record.hpp"

namespace zenip::cli {
namespace {

std::string live_compact(const json::value& value) { return json::to_compact(value); }

std::string live_error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

TEST(LiveArms, WorkingSendsNoDocumentAndNoNoteWhenDone) {
  const std::string agent = live_compact(record::to_value(arms::detected_caller()));
  WorkingArgs working{"d1", "Baue Kapitel 4 um", "intro", "work", false, "helper"};
  EXPECT_EQ(live_compact(arms::working_params(working)),
            R"({"target":"work","document":"d1","page":"intro","note":"Baue Kapitel 4 um","agent":)" + agent +
                R"(,"as":"helper"})");
  working.done = true;
  EXPECT_EQ(live_compact(arms::working_params(working)),
            R"({"target":"work","document":null,"page":"intro","note":null,"agent":)" + agent + R"(,"as":"helper"})");
  EXPECT_EQ(live_compact(arms::working_params(WorkingArgs{})),
            R"({"target":null,"document":null,"page":null,"note":null,"agent":)" + agent + R"(,"as":null})");
}

TEST(LiveArms, TaskCommandsSendTheirMethodAndKeys) {
  const std::string caller = live_compact(record::to_value(::zenip::agent::caller_identity()));
  struct Case {
    TaskCommand command;
    std::string method;
    std::string params;
  };
  const std::vector<Case> cases = {
      {task::List{"book", "plan"}, "page.get", R"({"document":"book","page":"plan"})"},
      {task::List{"book", std::nullopt}, "document.get", R"({"target":"book"})"},
      {task::Check{"book", "plan", {"a/1", "a/2"}}, "task.check",
       R"({"document":"book","page":"plan","keys":["a/1","a/2"],"done":true,"caller":)" + caller + "}"},
      {task::Uncheck{"book", "plan", {"a/1"}}, "task.check",
       R"({"document":"book","page":"plan","keys":["a/1"],"done":false,"caller":)" + caller + "}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(arms::task_method(c.command), c.method);
    EXPECT_EQ(live_compact(arms::task_params(c.command)), c.params);
  }
}

TEST(LiveArms, TaskListShapesThePageAndTheBook) {
  EXPECT_EQ(live_compact(arms::page_tasks_of(json::parse(R"({"id":"plan","title":"Plan"})"))),
            R"({"page":"plan","progress":null,"checklists":[]})");
  EXPECT_EQ(live_compact(arms::book_progress_of(
                json::parse(R"({"id":"d1","book":{"pages":[{"id":"a","title":"A","progress":{"done":1,"total":2}},
                                                             {"id":"b","title":"B"}]}})"),
                "book")),
            R"({"document":"d1","pages":[{"page":"a","title":"A","progress":{"done":1,"total":2}}]})");
  EXPECT_EQ(live_compact(arms::book_progress_of(json::parse(R"({"id":"d1","book":{"pages":[]}})"), "book")),
            R"({"document":"d1","pages":[]})");
  EXPECT_EQ(live_error_of([] { arms::book_progress_of(json::parse(R"({"id":"d2"})"), "flow.mmd"); }),
            "flow.mmd is a diagram, not a book of pages");
}

TEST(LiveArms, ViewShowFindsOnlyViewBlocks) {
  const json::value page = json::parse(R"({"blocks":[
      {"key":"status","plugin":{"plugin":"js","lang":"js","source":"x"}},
      {"key":"board","plugin":{"plugin":"view","lang":"view","source":"","data":null}},
      {"key":"plain"}]})");
  EXPECT_EQ(arms::views_of(page, std::nullopt).as_array().size(), 1u);
  EXPECT_EQ(arms::views_of(page, std::string("board")).as_array().size(), 1u);
  EXPECT_EQ(live_error_of([&] { arms::views_of(page, std::string("status")); }), "the page has no view block `status`");
  EXPECT_EQ(live_error_of([&] { arms::views_of(json::parse(R"({"blocks":[]})"), std::nullopt); }),
            "the page has no view block");
}

}  // namespace
}  // namespace zenip::cli
