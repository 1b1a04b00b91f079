/*
 * Checks a three-way merge that does not take a mere difference in line ends for an edit, and
 * whose result follows the ends of the text on disk. A case table drives the merge; the two
 * conversions are then tried by themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "merge/file_merge.hpp"

namespace zenip::merge {
namespace {

TEST(FileMerge, ComparesLinesWithTheirLineEndsMadeAlike) {
  struct Case {
    const char* name;
    std::string base;
    std::string ours;
    std::string on_disk;
    std::string text;
    std::vector<Conflict> conflicts;
  };
  const Case cases[] = {
      {"all with line feeds merge as they are", "a\nb\nc\n", "A\nb\nc\n", "a\nb\nC\n", "A\nb\nC\n", {}},
      {"a page read with line feeds against a CRLF file keeps both edits and the file's ends", "a\nb\nc\n",
       "A\nb\nc\n", "a\r\nb\r\nC\r\n", "A\r\nb\r\nC\r\n", {}},
      {"the base as read, the edit from a text field", "a\r\nb\r\nc\r\n", "A\nb\nc\n", "a\r\nb\r\nC\r\n",
       "A\r\nb\r\nC\r\n", {}},
      {"nothing changed on disk but the line ends", "a\nb\n", "a\nB\n", "a\r\nb\r\n", "a\r\nB\r\n", {}},
      {"a file with line feeds keeps them", "a\r\nb\r\nc\r\n", "A\r\nb\r\nc\r\n", "a\nb\nC\n", "A\nb\nC\n", {}},
      {"a clash names both sides with the file's ends", "a\nb\n", "mine\nb\n", "theirs\r\nb\r\n", "mine\r\nb\r\n",
       {{"mine\r\n", "theirs\r\n"}}},
      {"three texts of the same mix keep every byte", "a\r\nb\nc\r\n", "A\r\nb\nc\r\n", "a\r\nb\nC\r\n",
       "A\r\nb\nC\r\n", {}},
      {"a lone carriage return is no line end", "a\rb\nc\n", "a\rb\nC\n", "a\rb\r\nc\r\n", "a\rb\r\nC\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ours `A\nb\nc\n` against a CRLF text on disk with `C` changed gives `A\r\nb\r\nC\r\n`, both
    // edits kept. Conflict sides carry the disk's ends too: `mine\r\n`, though ours held `mine\n`.
    const MergeResult merged = merge_file_texts(c.base, c.ours, c.on_disk, false);
    EXPECT_EQ(merged.text, c.text);
    EXPECT_EQ(merged.conflicts, c.conflicts);
  }
}

TEST(FileMerge, LineEndConversions) {
  EXPECT_EQ(with_lf_line_ends("a\r\nb\rc\n\r\n"), "a\nb\rc\n\n");
  // `b\r\n` is complete already and must not turn into `b\r\r\n`.
  EXPECT_EQ(with_crlf_line_ends("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\rd\r\n");
  EXPECT_EQ(with_crlf_line_ends(""), "");
}

}  // namespace
}  // namespace zenip::merge
