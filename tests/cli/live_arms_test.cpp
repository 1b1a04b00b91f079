// The pure parts of the `working` and `view` arms: the parameter objects with
// their keys in order, and what the arms make of the server's answers.
#include <gtest/gtest.h>

#include <functional>

#include "cli/arms.hpp"
#include "core/error.hpp"
#include "core/record.hpp"

namespace zenip::cli {
namespace {

std::string live_compact(const json::value& value) { return json::to_compact(value); }

// Gives the message of a thrown `Error`, or "(no error)" when the step returns normally.
std::string live_error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

TEST(LiveArms, WorkingSendsNoDocumentAndNoNoteWhenDone) {
  // Taken from the running environment, so the expected texts hold both inside an agent's session
  // and outside of one.
  const std::string agent = live_compact(record::to_value(arms::detected_caller()));
  // The fields are given by position: document, note, page, session, done and the name to act as.
  // The session "work" is sent as `target`.
  WorkingArgs working{"d1", "Baue Kapitel 4 um", "intro", "work", false, "helper"};
  EXPECT_EQ(live_compact(arms::working_params(working)),
            R"({"target":"work","document":"d1","page":"intro","note":"Baue Kapitel 4 um","agent":)" + agent +
                R"(,"as":"helper"})");
  // Being done clears the document and the note even though both are still set in the arguments;
  // page, session and name are sent on.
  working.done = true;
  EXPECT_EQ(live_compact(arms::working_params(working)),
            R"({"target":"work","document":null,"page":"intro","note":null,"agent":)" + agent + R"(,"as":"helper"})");
  // Options not given stay in the object as null, so the keys are the same for every call.
  EXPECT_EQ(live_compact(arms::working_params(WorkingArgs{})),
            R"({"target":null,"document":null,"page":null,"note":null,"agent":)" + agent + R"(,"as":null})");
}

TEST(LiveArms, ViewShowFindsOnlyViewBlocks) {
  const json::value page = json::parse(R"({"blocks":[
      {"key":"status","plugin":{"plugin":"js","lang":"js","source":"x"}},
      {"key":"board","plugin":{"plugin":"view","lang":"view","source":"","data":null}},
      {"key":"plain"}]})");
  // The block counts by its plugin's name; its empty source and null data don't matter.
  EXPECT_EQ(arms::views_of(page, std::nullopt).as_array().size(), 1u);
  EXPECT_EQ(arms::views_of(page, std::string("board")).as_array().size(), 1u);
  // The key exists but belongs to another plugin, which gets the same error as a key that is not
  // on the page.
  EXPECT_EQ(live_error_of([&] { arms::views_of(page, std::string("status")); }), "the page has no view block `status`");
  // Without a key an empty result is an error as well, so a caller never gets an empty list.
  EXPECT_EQ(live_error_of([&] { arms::views_of(json::parse(R"({"blocks":[]})"), std::nullopt); }),
            "the page has no view block");
}

}  // namespace
}  // namespace zenip::cli
