#pragma once
// The body of an embed block: lines "src: page.md#anchor", "mode: read|write" and
// "title: ...", naming the part of another page the block shows. One reader gives the
// reference for the code that fills embeds and finds their targets; the other gives
// what the book check reports about a malformed body. Neither resolves the page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::render {

struct EmbedReference {
  std::string page;                   // the part of `src` before "#", never empty
  std::optional<std::string> anchor;  // the block or heading after "#"
  std::optional<std::string> title;
  bool read = false;  // `mode` is exactly "read"
  bool operator==(const EmbedReference&) const = default;
};

struct EmbedFinding {
  std::string message;
  std::optional<std::uint32_t> line;  // counting every line of the body from 1
  bool operator==(const EmbedFinding&) const = default;
};

// Nothing when the body names no page in a `src` line; later lines replace earlier ones.
std::optional<EmbedReference> read_embed_reference(std::string_view body);

// The body's defects: unknown keys and bad modes in line order, then at most one
// finding about `src`. Empty for a sound body.
std::vector<EmbedFinding> parse_block_reference(std::string_view body);

}  // namespace zenip::render
