// The page methods' parameter and result records: keys, presence and the array form.
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "model/pages/page_params.hpp"
#include "read_cases.hpp"

namespace zenip::model {
namespace {

using cases::wrote;

// An array fills members by position, and an omitted tail is accepted when the members there have
// defaults. Four elements leave `conflicts` at `[]`; three stop before `source`, which has no
// default, so the read fails.
TEST(PageParams, TheArrayFormTakesDefaultsWhereItEnds) {
  cases::check<PageSaveParams>({
      {R"(["d1","intro","b","s"])", wrote(R"({"document":"d1","page":"intro","base":"b","source":"s","conflicts":[]})")},
      {R"(["d1","intro","b"])", "invalid length 3, expected struct PageSaveParams with 5 elements"},
  });
  // With three elements, `value` becomes null and `author` becomes `agent`.
  cases::check<PagePropertyParams>({
      {R"(["d1","intro","Status"])", wrote(R"({"document":"d1","page":"intro","name":"Status","value":null,"author":"agent"})")},
      {R"({"document":"d1","page":"intro","name":"Tags","value":["a","b"],"author":"user"})",
       wrote(R"({"document":"d1","page":"intro","name":"Tags","value":["a","b"],"author":"user"})")},
  });
  cases::check<BlockUpdateParams>({
      {R"(["d1","p","b/1","x","y"])", wrote(R"({"document":"d1","page":"p","block":"b/1","base":"x","source":"y","whole":false})")},
  });
  // Here the members left unset still appear when written, as empty text or null.
  cases::check<PageSubpageParams>({
      {R"({"document":"d1","parent":"p"})", "missing field `title`"},
      {R"(["d1","p","T"])", wrote(R"({"document":"d1","parent":"p","title":"T","quote":"","anchor":null,"template":null,"content":null})")},
  });
}

// `undo` and `deleted` disappear when unset, but the counts are written even at zero, so a reader
// can rely on finding them.
TEST(PageParams, APageChangeWritesItsOptionalMembersOnlyWhenSet) {
  PageResult plain{.page = "untitled", .title = "Untitled"};
  EXPECT_EQ(record::to_compact(plain), R"({"page":"untitled","title":"Untitled","links":0,"threads":0,"sub_pages":0})");
  PageResult deleted{.page = "a", .title = "A", .threads = 2, .undo = "d1-17", .deleted = true};
  EXPECT_EQ(record::to_compact(deleted),
            R"({"page":"a","title":"A","links":0,"threads":2,"sub_pages":0,"undo":"d1-17","deleted":true})");
  // The entry is filled by position: the three flags are `folder`, `in_book`, `linked`. Swapping
  // two of those members would still compile, and the expected text would catch it.
  PageBrowseResult root{.dir = "/", .entries = {{"a.md", "/a.md", false, false, true}}};
  EXPECT_EQ(record::to_compact(root),
            R"({"dir":"/","entries":[{"name":"a.md","path":"/a.md","folder":false,"in_book":false,"linked":true}]})");
}

}  // namespace
}  // namespace zenip::model
