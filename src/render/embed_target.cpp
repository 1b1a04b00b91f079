#include "render/embed_target.hpp"

namespace zenip::render {

namespace {

bool is_heading_block(const model::PageBlock& block) { return block.kind == model::BlockKind::heading; }

int heading_level(const model::PageBlock& block) { return block.level ? *block.level : 1; }

// The section below the heading at `position`: up to the next heading of its level or
// a higher one, or to the page's last block.
EmbedTarget section_embed_target(std::span<const model::PageBlock> blocks, std::size_t position) {
  const auto& heading = blocks[position];
  std::size_t end = position + 1;
  while (end < blocks.size() && !(is_heading_block(blocks[end]) && heading_level(blocks[end]) <= heading_level(heading))) {
    ++end;
  }
  // `end - 1` is the section's last block; a heading followed at once by its equal
  // gives first > last, an empty section.
  return {heading.key, heading.text, heading.slug, position + 1, end - 1, true};
}

}  // namespace

EmbedTarget block_embed_target(std::span<const model::PageBlock> blocks, std::size_t position) {
  EmbedTarget target{blocks[position].key, std::nullopt, std::nullopt, position, position, false};
  for (std::size_t at = position; at-- > 0;) {
    if (is_heading_block(blocks[at])) {
      target.heading = blocks[at].text;
      target.heading_slug = blocks[at].slug;
      break;
    }
  }
  return target;
}

std::optional<EmbedTarget> find_embed_target(std::span<const model::PageBlock> blocks, std::string_view name) {
  for (std::size_t at = 0; at < blocks.size(); ++at) {
    if (blocks[at].id == name) return block_embed_target(blocks, at);
  }
  for (std::size_t at = 0; at < blocks.size(); ++at) {
    if (blocks[at].key == name && !is_heading_block(blocks[at])) return block_embed_target(blocks, at);
  }
  for (std::size_t at = 0; at < blocks.size(); ++at) {
    if (is_heading_block(blocks[at]) && blocks[at].slug == name) return section_embed_target(blocks, at);
  }
  return std::nullopt;
}

}  // namespace zenip::render
