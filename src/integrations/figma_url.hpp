#pragma once
// Figma links: the file key, and the node a link points at, out of a link copied from
// Figma's web app or a bare file key.
#include <optional>
#include <string>
#include <string_view>

namespace zenip::integrations {

// The host of Figma's web app followed by "/": whatever stands before it in a link is
// passed over.
inline constexpr std::string_view figma_host_marker = "figma.com/";

struct FigmaUrl {
  std::string key;                     // the file key exactly as the link carries it
  std::optional<std::string> node_id;  // as the REST API writes it: "12:345"
  bool operator==(const FigmaUrl&) const = default;
};

// The text trimmed. With the host marker (its first occurrence): the kind "file",
// "design", "proto" or "board" (case matters), "/" and the key up to the next "/" or
// the end (it may be empty); the node id from the first "node-id=" anywhere in the
// text, up to "&", with "%3A" as ":", "%3B" as ";" and "-" as ":". Without the marker:
// a bare key of ASCII letters and digits. Nothing for any other text.
std::optional<FigmaUrl> parse_figma_url(std::string_view text);

// Whether a key can name a folder of its own: not empty, not "." or "..", and without
// "/", "\" or ":".
bool is_folder_key(std::string_view key);

}  // namespace zenip::integrations
