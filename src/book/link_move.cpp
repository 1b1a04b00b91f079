// Link rewriting for moves, by the line scan that pages' links are written in: markdown
// links and images after "](", reference definitions, double-quoted src and href, embed
// fences' src lines and the front matter's parent.
#include "book/link_move.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "book/book_paths.hpp"
#include "markdown/front_matter.hpp"
#include "book/front_matter_edit.hpp"
#include "book/text_edit.hpp"
#include "core/text.hpp"
#include "render/link_check.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

bool is_link_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> path_names(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& part : path) {
    if (!part.native().empty()) names.push_back(part.native());
  }
  return names;
}

// Whether the parentheses of a text pair up, read left to right.
bool parentheses_pair_up(std::string_view text) {
  int depth = 0;
  for (char c : text) {
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return false;
  }
  return depth == 0;
}

// A relative path written as a link target that a reader decodes to the same path.
std::string encode_link_path(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  bool encode_parentheses = !parentheses_pair_up(path);
  std::size_t first_slash = path.find('/');
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto c = static_cast<unsigned char>(path[i]);
    bool encode = c < 0x20 || c == 0x7F || c == ' ' || c == '#' || c == '%' || c == '<' || c == '>' || c == '"' ||
                  ((c == '(' || c == ')') && encode_parentheses) ||
                  // A ":" before any "/" would read as a scheme.
                  (c == ':' && i < first_slash);
    if (encode) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A target cut into the path it leads to after the move and its fragment.
struct MovedTarget {
  std::string path;  // relative to the new folder, not encoded
  std::optional<std::string_view> fragment;
};

std::optional<MovedTarget> moved_target(const MoveContext& context, std::string_view target) {
  std::size_t hash = target.find('#');
  std::string_view path_part = target.substr(0, hash);
  std::optional<std::string_view> fragment;
  if (hash != std::string_view::npos) fragment = target.substr(hash + 1);
  std::size_t colon = path_part.find(':');
  if (colon != std::string_view::npos && path_part.substr(0, colon).find('/') == std::string_view::npos)
    return std::nullopt;
  if (path_part.empty() || path_part.starts_with('/') || path_part.starts_with('<')) return std::nullopt;
  std::string decoded_storage;
  const std::string_view decoded = render::percent_decoded_view(path_part, decoded_storage);
  // A plain name under a plain folder joins as text: the same path, without the work on
  // its components (and for a scan without making a path at all).
  const std::string& folder = context.old_dir.native();
  const bool plain = context.old_dir_plain && !decoded.starts_with('/') && is_lexically_plain(decoded);
  if (plain && context.seen) {
    if (decoded.data() == path_part.data()) {
      context.seen->name_in_folder(folder, decoded);  // as written: nothing decoded
      return std::nullopt;
    }
    std::string joined;
    joined.reserve(folder.size() + 1 + decoded.size());
    joined.append(folder).append(1, '/').append(decoded);
    context.seen->path(std::move(joined));
    return std::nullopt;
  }
  auto resolved = resolve_moved_target(
      context, plain ? std::filesystem::path(folder + "/" + std::string(decoded)) : context.old_dir / decoded);
  if (!resolved) return std::nullopt;
  return MovedTarget{relative_path_between(context.new_dir, *resolved), fragment};
}

std::string with_fragment(std::string path, const std::optional<std::string_view>& fragment) {
  if (fragment) path += "#" + std::string(*fragment);
  return path;
}

// Rewrites every target that follows `opener` and ends where `ends_at` says.
// Without `build`, the targets are only handed to the context's mapping and nothing is
// written: the mapping of a scan moves nothing, so no pass changes the line.
template <typename EndsAt>
std::string rewrite_after(std::string_view line, std::string_view opener, const MoveContext& context,
                          std::size_t& changed, EndsAt ends_at, bool build = true) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t found = line.find(opener, at);
    if (found == std::string_view::npos) break;
    std::size_t start = found + opener.size();
    std::size_t end = ends_at(line, start);
    if (build) out += line.substr(at, start - at);
    std::string_view target = line.substr(start, end - start);
    if (auto rewritten = rewrite_link_target(context, target)) {
      if (build) out += *rewritten;
      ++changed;
    } else if (build) {
      out += target;
    }
    at = end;
  }
  if (build) out += line.substr(at);
  return out;
}

// An inline destination ends at white space or at a ")" that closes no "(" of its own.
std::size_t inline_target_end(std::string_view line, std::size_t start) {
  // The bytes that may end it or change the depth; the others are passed over in a run.
  static constexpr auto stops = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view(" \t\n\r\f\v()")) table[c] = true;
    return table;
  }();
  int depth = 0;
  std::size_t i = start;
  for (; i < line.size(); ++i) {
    while (i < line.size() && !stops[static_cast<unsigned char>(line[i])]) ++i;
    if (i == line.size()) break;
    char c = line[i];
    if (is_link_white(c)) break;
    if (c == '(') ++depth;
    if (c == ')' && depth-- == 0) break;
  }
  return i;
}

// The ")" that closes a link opened at `start`, parentheses of the target paired up;
// npos when none does.
std::size_t closing_parenthesis(std::string_view text, std::size_t start) {
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && depth-- == 0) return i;
  }
  return std::string_view::npos;
}

std::size_t quoted_target_end(std::string_view line, std::size_t start) {
  std::size_t quote = line.find('"', start);
  return quote == std::string_view::npos ? line.size() : quote;
}

std::string rewrite_body_line(std::string_view line, const MoveContext& context, std::size_t& changed,
                              bool build = true) {
  std::string_view trimmed = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
  std::size_t definition = trimmed.starts_with('[') ? line.find("]:") : std::string_view::npos;
  if (definition != std::string_view::npos) {
    std::size_t start = definition + 2;
    while (start < line.size() && is_link_white(line[start])) ++start;
    std::size_t end = start;
    while (end < line.size() && !is_link_white(line[end])) ++end;
    if (auto rewritten = rewrite_link_target(context, line.substr(start, end - start))) {
      ++changed;
      if (!build) return {};
      return std::string(line.substr(0, start)) + *rewritten + std::string(line.substr(end));
    }
  }
  // Each opener holds a "]" or a '"': a line without one is passed over whole, as most
  // lines of prose are, instead of being searched for every opener's first letter.
  const bool bracket = line.find(']') != std::string_view::npos;
  if (!build) {
    if (bracket) rewrite_after(line, "](", context, changed, inline_target_end, false);
    if (line.find('"') != std::string_view::npos) {
      rewrite_after(line, "src=\"", context, changed, quoted_target_end, false);
      rewrite_after(line, "href=\"", context, changed, quoted_target_end, false);
    }
    return {};
  }
  std::string out = bracket ? rewrite_after(line, "](", context, changed, inline_target_end) : std::string(line);
  if (out.find('"') == std::string::npos) return out;
  out = rewrite_after(out, "src=\"", context, changed, quoted_target_end);
  return rewrite_after(out, "href=\"", context, changed, quoted_target_end);
}

// The first word after a fence's three characters.
bool opens_embed_fence(std::string_view line) {
  std::string_view rest = line.substr(line.find_first_not_of(" \t\r\n\f\v") + 3);
  std::size_t word = rest.find_first_not_of(" \t\r\n\f\v");
  if (word == std::string_view::npos) return false;
  rest = rest.substr(word);
  std::size_t end = rest.find_first_of(" \t\r\n\f\v");
  return rest.substr(0, end) == "embed";
}

std::string_view line_carriage_return(std::string_view line) { return line.ends_with('\r') ? "\r" : ""; }

std::optional<std::string> rewrite_embed_source(std::string_view line, const MoveContext& context) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || text::trim(line.substr(0, colon)) != "src") return std::nullopt;
  auto moved = moved_target(context, text::trim(line.substr(colon + 1)));
  if (!moved) return std::nullopt;
  // Embed sources are read as written, not decoded: the path goes in plain.
  return std::string(line.substr(0, colon)) + ": " + with_fragment(moved->path, moved->fragment) +
         std::string(line_carriage_return(line));
}

std::optional<std::string> rewrite_parent_line(std::string_view line, const MoveContext& context) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !text::equals_ascii_caseless(text::trim(line.substr(0, colon)), "parent"))
    return std::nullopt;
  std::string_view value = text::trim(line.substr(colon + 1));
  while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  std::filesystem::path joined = context.old_dir / std::filesystem::path(std::string(value));
  if (!joined.has_extension()) joined.replace_extension("md");
  auto resolved = resolve_moved_target(context, joined);
  if (!resolved) return std::nullopt;
  std::string relative = relative_path_between(context.new_dir, *resolved);
  // A value the front matter reader would read otherwise bare is written quoted.
  std::string written = is_plain_yaml_scalar(relative) ? relative : yaml_double_quoted(relative);
  return std::string(line.substr(0, colon)) + ": " + written + std::string(line_carriage_return(line));
}

}  // namespace

std::string relative_path_between(const std::filesystem::path& folder, const std::filesystem::path& file) {
  auto from = path_names(folder);
  auto to = path_names(file);
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  std::string out;
  auto add = [&](std::string_view name) {
    if (!out.empty()) out += '/';
    out += name;
  };
  for (std::size_t i = common; i < from.size(); ++i) add("..");
  for (std::size_t i = common; i < to.size(); ++i) add(to[i]);
  return out;
}

std::optional<std::filesystem::path> resolve_moved_target(const MoveContext& context,
                                                          const std::filesystem::path& path) {
  std::filesystem::path normalized = normalize_lexically(path);
  if (context.seen) {
    context.seen->path(std::string(normalized.native()));
    return std::nullopt;
  }
  if (context.moved) {
    if (auto moved = context.moved(normalized)) return normalize_lexically(*moved);
  }
  if (context.moved_only || same_path(context.old_dir, context.new_dir)) return std::nullopt;
  return normalized;
}

std::optional<std::string> rewrite_link_target(const MoveContext& context, std::string_view target) {
  auto moved = moved_target(context, target);
  if (!moved) return std::nullopt;
  // A target whose written form stays is not counted as rewritten.
  auto text = with_fragment(encode_link_path(moved->path), moved->fragment);
  if (text == target) return std::nullopt;
  return text;
}

namespace {

// What a line of a page is to a move: a line of its front matter, a fence's opening or
// closing line or a line inside a fence, the source line of an embed fence, or body text.
enum class MoveLine { front_matter, fenced, embed_source, body };

// Whether a line is a front matter marker as the front matter reader finds it: the
// marker, then nothing but white space.
bool is_front_matter_marker(std::string_view line, std::string_view marker) {
  return line.starts_with(marker) && text::trim(line) == marker;
}

// The index of the line that closes the text's front matter, as
// markdown::find_front_matter finds it among text::split_lines's lines; none when the
// text has no front matter. Only the front matter's own lines are looked at.
std::optional<std::size_t> front_matter_closing_line(std::string_view text) {
  std::size_t feed = text.find('\n');
  if (feed == std::string_view::npos || !is_front_matter_marker(text.substr(0, feed), "---")) return std::nullopt;
  for (std::size_t index = 1;; ++index) {
    const std::size_t start = feed + 1;
    feed = text.find('\n', start);
    const std::string_view line = text.substr(start, feed == std::string_view::npos ? feed : feed - start);
    if (is_front_matter_marker(line, "---") || is_front_matter_marker(line, "...")) return index;
    if (feed == std::string_view::npos) return std::nullopt;
  }
}

// Which of the bytes the scans of a line look for it holds.
struct LineMarks {
  bool close_bracket = false;  // a "]": every link opener of a move holds one
  bool quote = false;          // a double quote: a src or href attribute may follow
};

// The end of the line starting at `start` (its "\n", else the text's size) and the
// marks it holds: one pass over its bytes, sixteen at a time where the processor has
// SSE2 (every x86-64 one does), instead of a search of the line for each mark.
std::size_t line_end(std::string_view text, std::size_t start, LineMarks& marks) {
  std::size_t at = start;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i close = _mm_set1_epi8(']');
  const __m128i quote = _mm_set1_epi8('"');
  unsigned closes = 0;
  unsigned quotes = 0;
  for (; at + 16 <= text.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i feeds_at = _mm_cmpeq_epi8(bytes, feed);
    const __m128i closes_at = _mm_cmpeq_epi8(bytes, close);
    const __m128i quotes_at = _mm_cmpeq_epi8(bytes, quote);
    // Most runs of sixteen bytes of prose hold none of them: one test passes them over.
    const __m128i any = _mm_or_si128(feeds_at, _mm_or_si128(closes_at, quotes_at));
    if (_mm_movemask_epi8(any) == 0) continue;
    const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(feeds_at));
    // Of the last sixteen bytes, only those before the feed are the line's.
    const unsigned own = feeds ? (feeds & (0u - feeds)) - 1 : 0xFFFFu;
    closes |= own & static_cast<unsigned>(_mm_movemask_epi8(closes_at));
    quotes |= own & static_cast<unsigned>(_mm_movemask_epi8(quotes_at));
    if (feeds) {
      marks = {closes != 0, quotes != 0};
      return at + static_cast<std::size_t>(std::countr_zero(feeds));
    }
  }
  marks = {closes != 0, quotes != 0};
#else
  marks = {};
#endif
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n') break;
    if (c == ']') marks.close_bracket = true;
    if (c == '"') marks.quote = true;
  }
  return at;
}

// Whether a line's first byte lets fence_marker_of find a fence: a "`" or "~", or a
// byte that may start white space (most lines of prose start with a letter).
bool may_open_fence(std::string_view line) {
  if (line.empty()) return false;
  const auto c = static_cast<unsigned char>(line.front());
  return c == '`' || c == '~' || c == ' ' || (c >= 0x09 && c <= 0x0D) || c >= 0xC2;
}

// The one walk over a text's lines for a move (text::split_lines's lines, read as they
// come rather than listed first): each line with what it is and the marks it holds.
template <typename Visit>
void for_each_move_line(std::string_view text, Visit&& visit) {
  const std::optional<std::size_t> closing = front_matter_closing_line(text);
  std::string_view fence;
  bool embed = false;
  std::size_t start = 0;
  LineMarks marks;
  for (std::size_t i = 0;; ++i) {
    const std::size_t end = line_end(text, start, marks);
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (closing && i > 0 && i < *closing) {
      visit(MoveLine::front_matter, line, marks);
    } else if (std::string_view marker = may_open_fence(line) ? fence_marker_of(line) : std::string_view();
               !fence.empty()) {
      const bool closes = marker == fence;
      if (closes) fence = {};
      visit(!closes && embed ? MoveLine::embed_source : MoveLine::fenced, line, marks);
    } else if (!marker.empty()) {
      fence = marker;
      embed = opens_embed_fence(line);
      visit(MoveLine::fenced, line, marks);
    } else {
      visit(MoveLine::body, line, marks);
    }
    if (end == text.size()) return;
  }
}

// The targets of a body line handed to the scan's sink (rewrite_body_line without
// `build`), the searches for openers the line's marks rule out left out.
void scan_body_line(std::string_view line, const MoveContext& context, const LineMarks& marks) {
  std::size_t changed = 0;
  // A reference definition's line starts with "[" after spaces and tabs, and holds "]:".
  if (marks.close_bracket) {
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    if (first < line.size() && line[first] == '[') {
      if (std::size_t definition = line.find("]:"); definition != std::string_view::npos) {
        std::size_t start = definition + 2;
        while (start < line.size() && is_link_white(line[start])) ++start;
        std::size_t end = start;
        while (end < line.size() && !is_link_white(line[end])) ++end;
        rewrite_link_target(context, line.substr(start, end - start));  // a scan rewrites nothing
      }
    }
    rewrite_after(line, "](", context, changed, inline_target_end, false);
  }
  if (marks.quote) {
    rewrite_after(line, "src=\"", context, changed, quoted_target_end, false);
    rewrite_after(line, "href=\"", context, changed, quoted_target_end, false);
  }
}

// The rewritten text, or with `seen` the targets only handed to it (see
// scan_move_targets) and no text made.
RewrittenLinks rewrite_lines(std::string_view text, const std::filesystem::path& old_dir,
                             const std::filesystem::path& new_dir, const MovedFiles& moved, MoveTargetSink* seen,
                             bool moved_only = false) {
  MoveContext context{normalize_lexically(old_dir), {}, moved, seen};
  context.moved_only = moved_only;
  // A scan reads from one folder: it is normalized once.
  context.new_dir = &new_dir == &old_dir ? context.old_dir : normalize_lexically(new_dir);
  const std::string& folder = context.old_dir.native();
  context.old_dir_plain = !folder.empty() && folder.back() != '/' && is_lexically_plain(folder);
  RewrittenLinks result;
  if (seen != nullptr) {
    for_each_move_line(text, [&](MoveLine kind, std::string_view line, const LineMarks& marks) {
      switch (kind) {
        case MoveLine::front_matter: rewrite_parent_line(line, context); break;
        case MoveLine::embed_source: rewrite_embed_source(line, context); break;
        case MoveLine::body: scan_body_line(line, context, marks); break;
        case MoveLine::fenced: break;
      }
    });
    return result;
  }
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for_each_move_line(text, [&](MoveLine kind, std::string_view line, const LineMarks&) {
    std::optional<std::string> rewritten;
    switch (kind) {
      case MoveLine::front_matter: rewritten = rewrite_parent_line(line, context); break;
      case MoveLine::embed_source: rewritten = rewrite_embed_source(line, context); break;
      case MoveLine::body: lines.push_back(rewrite_body_line(line, context, result.changed)); return;
      case MoveLine::fenced: break;
    }
    if (rewritten && *rewritten != line) {
      ++result.changed;
      lines.push_back(std::move(*rewritten));
    } else {
      lines.emplace_back(line);
    }
  });
  result.text = join_with_line_feeds(lines);
  return result;
}

}  // namespace

RewrittenLinks rewrite_links_for_move(std::string_view text, const std::filesystem::path& old_dir,
                                      const std::filesystem::path& new_dir, const MovedFiles& moved) {
  return rewrite_lines(text, old_dir, new_dir, moved, nullptr);
}

RewrittenLinks rewrite_links_to_moved_files(std::string_view text, const std::filesystem::path& old_dir,
                                            const std::filesystem::path& new_dir, const MovedFiles& moved) {
  return rewrite_lines(text, old_dir, new_dir, moved, nullptr, true);
}

void scan_move_targets(std::string_view text, const std::filesystem::path& folder, MoveTargetSink& seen) {
  rewrite_lines(text, folder, folder, {}, &seen);
}

RewrittenLinks unlink_links_to(std::string_view text, const std::filesystem::path& folder,
                               const std::filesystem::path& file) {
  std::filesystem::path target = normalize_lexically(file);
  RewrittenLinks result;
  std::size_t at = 0;
  while (true) {
    std::size_t middle = text.find("](", at);
    if (middle == std::string_view::npos) break;
    std::size_t open = text.rfind('[', middle);
    std::size_t close = std::string_view::npos;
    if (open != std::string_view::npos && open >= at && text.substr(open, middle - open).find('\n') == std::string_view::npos)
      close = closing_parenthesis(text, middle + 2);
    if (close == std::string_view::npos) {
      result.text += text.substr(at, middle + 2 - at);
      at = middle + 2;
      continue;
    }
    std::string_view destination = text.substr(middle + 2, close - middle - 2);
    std::string_view path_part = destination.substr(0, destination.find('#'));
    bool image = open > 0 && text[open - 1] == '!';
    bool matches = !path_part.empty() && path_part.find("://") == std::string_view::npos &&
                   same_path(normalize_lexically(folder / std::string(path_part)), target);
    if (matches && !image) {
      result.text += text.substr(at, open - at);
      result.text += text.substr(open + 1, middle - open - 1);
      ++result.changed;
    } else {
      result.text += text.substr(at, close + 1 - at);
    }
    at = close + 1;
  }
  result.text += text.substr(at);
  return result;
}

}  // namespace zenip::book
