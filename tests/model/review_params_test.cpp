// The parameter records of the review methods: object and array forms, and what each
// refuses.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/record.hpp"
#include "model/reviews/review_params.hpp"
#include "model/reviews/review_scope.hpp"

namespace zenip::model {
namespace {

// Turns the outcome of a read into a string, so that a refusal can be matched by its message. Only
// `Error` is caught. A text that reads without error gives `(read)`, which contains none of the
// expected messages, so an unexpected success fails its case.
template <class T>
std::string refusal(std::string_view text) {
  try {
    record::from_text<T>(text);
  } catch (const Error& error) {
    return error.message();
  }
  return "(read)";
}

TEST(ReviewParams, ArrayAndObjectForms) {
  auto diff = record::from_text<ReviewFileParams>(R"(["d1","reviews/x"])");
  EXPECT_EQ(diff.document, "d1");
  EXPECT_EQ(diff.page, "reviews/x");
  EXPECT_FALSE(diff.path);
  // Position decides in the array form: the nulls hold places 1 and 3, so that `/repo` lands in
  // `repo` and `main` in `base`.
  auto open = record::from_text<ReviewParams>(R"(["d1",null,"/repo",null,"main"])");
  EXPECT_EQ(open.repo, std::filesystem::path("/repo"));
  EXPECT_EQ(open.base, "main");
  auto pull = record::from_text<PullParams>(R"({"document":"d1","page":"p","done":false})");
  EXPECT_EQ(pull.done, false);
  EXPECT_FALSE(pull.as_diff);
  struct Case {
    std::string text;
    std::string message;
    // A plain function pointer lets one table hold refusals of different record types.
    std::string (*read)(std::string_view);
  };
  const std::vector<Case> cases = {
      {R"(["d1"])", "struct ReviewParams with 4 elements", refusal<ReviewFileParams>},
      {R"(["d1"])", "struct PullParams with 8 elements", refusal<PullParams>},
      {R"({"document":"d1","page":"p","as_diff":null})", "expected a boolean", refusal<PullParams>},
      {R"({"document":"d1","repo":5})", "path string", refusal<ReviewParams>},
      {R"({"page":"p"})", "missing field `document`", refusal<ReviewParams>},
  };
  for (const auto& c : cases) EXPECT_NE(c.read(c.text).find(c.message), std::string::npos) << c.read(c.text);
}

// Empty lists do not all disappear: `commits` and `files` are written as `[]`, at the top and
// inside `since`. The empty members of `pull`, its `nullopt` and the false flags are left out,
// down to the one inside `behind`.
TEST(ReviewScope, LeavesOutWhatIsAbsentEmptyOrFalse) {
  ReviewScope scope;
  scope.root = "/r";
  scope.kind = "other";
  scope.branch = {"HEAD", "b"};
  scope.base = {"main", "m"};
  scope.merge_base = "m";
  scope.since = ReviewSince{"s", {}, {}, false};
  scope.pull = ReviewPull{7, "https://github.com/a/b/pull/7", std::nullopt, PullBehind{"h", false}, {}, {}, false};
  EXPECT_EQ(json::to_compact(record::to_value(scope)),
            R"({"root":"/r","kind":"other","branch":{"name":"HEAD","sha":"b"},"base":{"name":"main","sha":"m"},)"
            R"("merge_base":"m","commits":[],"files":[],"since":{"from":"s","commits":[],"files":[]},)"
            R"("pull":{"number":7,"url":"https://github.com/a/b/pull/7","behind":{"sha":"h"}}})");
}

}  // namespace
}  // namespace zenip::model
