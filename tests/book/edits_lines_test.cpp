// Every edit changes only its own lines: each runs over the same fixture files written
// with "\n" and with "\r\n" endings, with and without a final newline, and every line
// outside the edit's own must come back byte for byte, the line endings of the file
// kept on old and new lines alike.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "book/book_file_edit.hpp"
#include "markdown/front_matter.hpp"
#include "book/front_matter_edit.hpp"
#include "book/link_move.hpp"
#include "book/page_source.hpp"
#include "book/task_box.hpp"
#include "core/fs.hpp"

namespace zenip::book::testing {
namespace {

using Edit = std::function<std::string(std::string_view)>;

// Proves that an edit leaves foreign lines alone by running it on four writings of one fixture:
// "\n" and "\r\n" endings, each with and without a final newline. Each test lists its edits as
// rows, and the checker splits the text before and after the edit and compares the lines outside
// the row's own, shifted by the number of lines the edit adds or removes. A line listed as touched
// is free to change but is not required to. The fixture lines are kept without endings, so that
// the joining step alone decides which endings a run sees.
struct LineEditRow {
  std::string name;
  Edit edit;
  std::set<std::size_t> touched;  // indexes of the original lines the edit may change
  long delta = 0;                 // lines added (or removed, negative)
};

// The fixture's lines without their endings, and the file written from them.
std::vector<std::string> fixture_lines(const std::string& name) {
  // The fixture has to be stored with "\n" endings: splitting leaves a "\r" on its line, and the
  // CRLF run would then write "\r\r\n".
  std::string text = fs::read_file(std::string(ZENIP_FIXTURES_DIR) + "/book/edits/" + name);
  std::vector<std::string> lines;
  for (auto line : text::split_lines(text)) lines.emplace_back(line);
  // Text that ends in a newline splits into one extra empty line. It is dropped here so that the
  // final newline is chosen by `written` and not by the fixture.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Puts the ending between lines, and after the last one only on request: {"a", "b"} with "\r\n"
// and no final newline gives "a\r\nb".
std::string written(const std::vector<std::string>& lines, std::string_view ending, bool final_newline) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || final_newline) out += ending;
  }
  return out;
}

// Expects text with bare "\n" endings; a "\r\n" already in it would come out as "\r\r\n".
std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

void check_only_own_lines(const std::vector<std::string>& lines, const std::vector<LineEditRow>& rows) {
  for (const auto& row : rows) {
    // Lives outside the two inner loops because the LF run fills it and the later CRLF run of the
    // same row reads it. This needs "\n" to stay first in the list of endings.
    std::string lf_result;
    for (std::string_view ending : {"\n", "\r\n"}) {
      for (bool final_newline : {true, false}) {
        SCOPED_TRACE(row.name + (ending == "\n" ? ", LF" : ", CRLF") + (final_newline ? "" : ", no final newline"));
        std::string text = written(lines, ending, final_newline);
        std::string result = row.edit(text);
        auto before = text::split_lines(text);
        auto after = text::split_lines(result);
        // Both counts include the empty piece after a final newline, so the difference is the
        // row's delta in all four runs. A wrong count must stop here, since the loops below index
        // `after` by positions worked out from `before`.
        ASSERT_EQ(static_cast<long>(after.size()), static_cast<long>(before.size()) + row.delta) << result;
        // With nothing touched, both bounds are the line count, so each line is compared at its
        // own index.
        std::size_t first = row.touched.empty() ? before.size() : *row.touched.begin();
        std::size_t last = row.touched.empty() ? before.size() : *row.touched.rbegin() + 1;
        for (std::size_t i = 0; i < before.size(); ++i) {
          if (row.touched.contains(i)) continue;
          // Without a shift, the untouched lines between two touched ones can be compared too: for
          // {10, 19, 26} this covers 11 to 18 and 20 to 25.
          if (row.delta == 0) {
            EXPECT_EQ(after[i], before[i]) << "line " << i;
          } else if (i < first) {
            EXPECT_EQ(after[i], before[i]) << "line " << i;
          } else if (i >= last) {
            EXPECT_EQ(after[i + static_cast<std::size_t>(row.delta)], before[i]) << "line " << i;
          }
        }
        // Every line of the result ends like the file's lines; the last one as before.
        for (std::size_t i = 0; i + 1 < after.size(); ++i)
          EXPECT_EQ(after[i].ends_with('\r'), ending == "\r\n") << "line " << i << " of " << result;
        // Catches an edit at the end of the file that adds a final newline or drops one.
        EXPECT_EQ(result.ends_with('\n'), final_newline);
        if (final_newline && ending == "\n") lf_result = result;
        if (final_newline && ending == "\r\n") {
          // Covers the touched lines as well, which the loop above skips: their new text must be
          // the same under both endings.
          EXPECT_EQ(result, with_crlf(lf_result));
        }
      }
    }
  }
}

// Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. The
// message is evaluated only on failure, so `error()` is not called on a result that holds a value.
std::string must(const std::expected<std::string, std::string>& result) {
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? *result : std::string();
}

TEST(EditsKeepOtherLines, Pages) {
  // Maps one path to its new place and answers nothing for the rest, which stands for "not moved".
  // The return type is spelled out because a path and `nullopt` would not deduce to one type.
  auto setup_moves = [](const std::filesystem::path& path) -> std::optional<std::filesystem::path> {
    if (path == "/book/guide/setup.md") return std::filesystem::path("/book/guide/intro/setup.md");
    return std::nullopt;
  };
  // With no target moving, the changes in the "a moved page" row come from the page's own folder
  // alone.
  auto no_moves = [](const std::filesystem::path&) -> std::optional<std::filesystem::path> { return std::nullopt; };
  const std::vector<LineEditRow> rows = {
      {"ticking a task", [](std::string_view t) { return *set_task_state(t, 15, true); }, {14}, 0},
      {"unticking a task", [](std::string_view t) { return *set_task_state(t, 16, false); }, {15}, 0},
      {"ticking a nested task", [](std::string_view t) { return *set_task_state(t, 17, true); }, {16}, 0},
      {"setting a property",
       [](std::string_view t) { return set_front_matter_property(t, "status", model::PropertyValue("Done")); }, {2}, 0},
      {"adding a property",
       [](std::string_view t) { return set_front_matter_property(t, "Owner", model::PropertyValue("me")); }, {5}, 1},
      {"removing a property", [](std::string_view t) { return set_front_matter_property(t, "tags", std::nullopt); }, {3}, -1},
      {"an order number", [](std::string_view t) { return set_front_matter_order_number(t, 4); }, {5}, 1},
      {"retitling", [](std::string_view t) { return set_page_title_in_source(t, "Go live"); }, {1, 6}, 0},
      {"a quote under the title", [](std::string_view t) { return insert_text_after_title(t, "> Note"); }, {7}, 2},
      {"a moved file",
       [=](std::string_view t) { return rewrite_links_for_move(t, "/book/guide", "/book/guide", setup_moves).text; },
       {10, 19, 26}, 0},
      {"a moved page",
       [=](std::string_view t) { return rewrite_links_for_move(t, "/book/guide", "/book/guide/deep", no_moves).text; },
       {4, 10, 19, 26, 27}, 0},
      {"unlinking", [](std::string_view t) { return unlink_links_to(t, "/book/guide", "/book/guide/sub.md").text; }, {27}, 0},
  };
  check_only_own_lines(fixture_lines("page.md"), rows);
}

TEST(EditsKeepOtherLines, BookFile) {
  // The entry number counts from 0 among the entries under the same header, so 1 is the second
  // one. A "\r" counts as part of its line, which is why a last line that gains or loses its
  // ending under CRLF has to be listed as touched.
  const std::vector<LineEditRow> rows = {
      {"a new key in the first resource",
       [](std::string_view t) { return must(edit_book_toml_entry(t, "[[resources]]", 0, "edit", "true")); }, {15}, 1},
      {"a new key at the end of the file",
       [](std::string_view t) { return must(edit_book_toml_entry(t, "[[resources]]", 1, "edit", "true")); },
       // The old last line gains a line ending when the file had none.
       {17, 18}, 1},
      {"a key replaced", [](std::string_view t) { return must(edit_book_toml_entry(t, "[[sections]]", 0, "title", "\"Guides\"")); },
       {6}, 0},
      {"a key removed", [](std::string_view t) { return must(edit_book_toml_entry(t, "[[sections]]", 1, "order", std::nullopt)); },
       {10}, -1},
      {"an entry removed", [](std::string_view t) { return must(remove_book_toml_entry(t, "[[sections]]", 1)); },
       {7, 8, 9, 10, 11}, -4},
      {"the last entry removed", [](std::string_view t) { return must(remove_book_toml_entry(t, "[[resources]]", 1)); },
       // The new last line loses its ending when the file had none.
       {14, 15, 16, 17}, -3},
  };
  check_only_own_lines(fixture_lines("zenip.toml"), rows);
}

}  // namespace
}  // namespace zenip::book::testing
