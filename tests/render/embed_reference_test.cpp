/*
 * Checks two readings of the same embed block. One returns the page, the id after `#`, the title
 * and the read mode, or nothing when no page is named; the other returns the findings to show to
 * whoever wrote the block.
 */
#include <gtest/gtest.h>

#include "render/embed_reference.hpp"

namespace zenip::render {
namespace {

TEST(EmbedReference, Reading) {
  EXPECT_EQ(read_embed_reference("src: guide.md#setup\n"), (EmbedReference{"guide.md", "setup", std::nullopt, false}));
  EXPECT_EQ(read_embed_reference("src: 'a.md'\r\nmode: \"read\"\r\ntitle:  \"Setup\" \r\n"),
            (EmbedReference{"a.md", std::nullopt, "Setup", true}));
  // The last `src` wins, and ` # y ` is still the id, trimmed, not a comment. Keys are
  // case-sensitive, so `Mode` leaves the read flag false.
  EXPECT_EQ(read_embed_reference("src: a.md#x\nsrc: b.md # y \nMode: read\n"),
            (EmbedReference{"b.md", "y", std::nullopt, false}));
  EXPECT_FALSE(read_embed_reference("src: #setup\n"));
  EXPECT_FALSE(read_embed_reference("title: nothing\n"));
}

TEST(EmbedReference, Findings) {
  using Findings = std::vector<EmbedFinding>;
  EXPECT_EQ(parse_block_reference("src: guide.md#setup\nmode: \"write\"\n"), Findings{});
  EXPECT_EQ(parse_block_reference("src: guide.md\n"),
            (Findings{{"name a block or a heading after `#`, `src: guide.md#id`", std::nullopt}}));
  EXPECT_EQ(parse_block_reference("# a note\n\nMode: read\nmode: edit\nno colon\n"),
            (Findings{{"`Mode: read` is no key of an embed block, it takes `src`, `mode` and `title`", 3},
                      {"mode is `read` or `write`, not `edit`", 4},
                      {"`no colon` is no key of an embed block, it takes `src`, `mode` and `title`", 5},
                      {"name the block to show, `src: page.md#id`", std::nullopt}}));
}

}  // namespace
}  // namespace zenip::render
