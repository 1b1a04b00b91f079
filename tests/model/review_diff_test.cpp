/*
 * Checks how the records of a diff are written as JSON: whole files against golden fixtures, then
 * single rows, hunks and files against literal text. The literal cases pin which keys vanish when
 * unset, which stay at zero or empty, and in what order keys come.
 */
#include <gtest/gtest.h>

#include "model/reviews/review_diff.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

DiffFile full_file() {
  return {.path = "src/new.cpp",
          .old_path = "src/old.cpp",
          .status = "R",
          .add = 1,
          .del = 1,
          .binary = true,
          .large = true,
          .generated = true,
          .hunks = {DiffHunk{.old_start = 10,
                             .new_start = 12,
                             .section = "int main()",
                             .rows = {DiffRow{RowKind::same, 10, 12, "{"}, DiffRow{RowKind::del, 11, std::nullopt, "a"},
                                      DiffRow{RowKind::add, std::nullopt, 13, "b"}}}}};
}

TEST(ReviewDiffRecords, GoldenFiles) {
  test::expect_written_golden(DiffFile{.path = "gone.txt", .status = "D"}, test::fixture("diff_file.min.json"));
  test::expect_written_golden(full_file(), test::fixture("diff_file.max.json"));
}

TEST(ReviewDiffRecords, Writing) {
  // Absence comes from `nullopt`, not from emptiness: a `same` row with no text still writes
  // `"text":""`.
  test::check_writes<DiffRow>({
      {{RowKind::add, std::nullopt, 5, "added"}, R"({"kind":"add","new":5,"text":"added"})"},
      {{RowKind::del, 4, std::nullopt, "deleted"}, R"({"kind":"del","old":4,"text":"deleted"})"},
      {{RowKind::same, 4, 5, ""}, R"({"kind":"same","old":4,"new":5,"text":""})"},
  });
  test::check_writes<DiffHunk>({
      {{.old_start = 1, .new_start = 1}, R"({"old_start":1,"new_start":1,"rows":[]})"},
  });
  // `add`, `del` and `hunks` are written even at 0 or empty; `old_path` and `binary` only when
  // set.
  test::check_writes<DiffFile>({
      // Only renamed: both paths, no hunks.
      {{.path = "b.md", .old_path = "a.md", .status = "R"},
       R"({"path":"b.md","old_path":"a.md","status":"R","add":0,"del":0,"hunks":[]})"},
      {{.path = "logo.png", .status = "M", .binary = true},
       R"({"path":"logo.png","status":"M","add":0,"del":0,"binary":true,"hunks":[]})"},
      {{.path = "a.txt", .status = "M", .add = 3, .del = 2},
       R"({"path":"a.txt","status":"M","add":3,"del":2,"hunks":[]})"},
  });
}

}  // namespace
}  // namespace zenip::model
