/*
 * Turns option values that have a grammar of their own, or that depend on one another, into the
 * records requests carry. The public functions share no state and mostly lean on small helpers:
 * one reads the `From..To#<n>` form, one makes paths absolute, two take file names and extensions
 * apart. Where a value can be refused, the message travels back as the error of a `std::expected`
 * and each caller passes it on, so nothing here throws on bad user text. Splitting the embed
 * values is the one step that cannot refuse.
 */
#include "cli/composite.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "cli/time_stretch.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::cli {
namespace {

std::string quoted(std::string_view format_head, std::string_view value, std::string_view tail = "`") {
  return std::string(format_head) + std::string(value) + std::string(tail);
}

// The `<n>` of `From..To#<n>`: white space around it does not count, one `+` may lead.
std::optional<std::uint32_t> read_edge_number(std::string_view text) {
  text = text::trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // With one `+` gone only digits may remain: `+2` reads as 2, while `++2`, `-2`, `2a` and a bare
  // `+` give nothing.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint32_t number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  // A number above 4294967295 passes the digit test but makes from_chars report an error, so too
  // large a number is refused and not wrapped.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::expected<model::AnchorEdge, std::string> edge_anchor(const std::string& value) {
  model::AnchorEdge edge;
  std::string_view relation = value;
  // The last `#` splits the value, so a name may hold one itself: `A#1..B#2` gives the relation
  // `A#1..B` and the number 2. Once there is a `#`, what follows the last one must be a number.
  std::size_t mark = value.rfind('#');
  if (mark != std::string::npos) {
    auto number = read_edge_number(std::string_view(value).substr(mark + 1));
    if (!number) return std::unexpected(quoted("--edge expects `From..To#<n>`, got `", value));
    if (*number == 0) return std::unexpected(quoted("--edge counts messages from one, got `", value));
    // Users count messages from one, the anchor from zero: `#1` becomes index 0. Zero has to be
    // refused before this, as the unsigned subtraction would wrap to 4294967295. Without a `#` the
    // index is not set here.
    edge.index = *number - 1;
    relation = relation.substr(0, mark);
  }
  // The first `..` separates the ends, so any later one stays in the second name: `a..b..c` runs
  // from `a` to `b..c`.
  std::size_t dots = relation.find("..");
  if (dots == std::string_view::npos) return std::unexpected(quoted("--edge expects `From..To`, got `", relation));
  edge.from = std::string(text::trim(relation.substr(0, dots)));
  edge.to = std::string(text::trim(relation.substr(dots + 2)));
  return edge;
}

// The platform's full path: absolute against the current directory, `.` and `..` folded
// by their names alone.
std::expected<std::filesystem::path, std::string> full_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = fs::absolute(path, error);
  if (error) return std::unexpected("making " + path.string() + " absolute: " + error.message());
  std::filesystem::path normal = absolute.lexically_normal();
  // Folding a last `..` or `.` leaves a separator behind ("/tmp/" for "/tmp/x/.."); the
  // folder it names is written without one, as the user would.
  if (normal.filename().empty() && normal.has_relative_path() && !path.string().ends_with('/')) {
    // The root `/` has no relative part and is left alone, and a path typed with a `/` at its end
    // keeps it.
    normal = normal.parent_path();
  }
  return normal;
}

model::Side model_side(Side side) { return side == Side::Old ? model::Side::old_side : model::Side::new_side; }

// The last component of `path` as its name, trailing separators aside; `..` and `.` have none.
std::string file_name_of(const std::filesystem::path& path) {
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // The loop above stops at one character, so `/` survives it and gives an empty name here, while
  // `/a/b//` has become `/a/b` and gives `b`.
  std::size_t slash = text.rfind('/');
  std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  return name == "." || name == ".." ? std::string() : name;
}

// The text after the last `.` of the file name; none when the only `.` leads the name.
std::optional<std::string> extension_of(const std::filesystem::path& path) {
  std::string name = file_name_of(path);
  std::size_t dot = name.rfind('.');
  // `.png` is a name without an extension, while `a.` has one that is empty. Lower case below lets
  // `Chart.SVG` count as `svg`.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return text::ascii_lower(c); });
  return extension;
}

}  // namespace

std::expected<std::optional<model::Anchor>, std::string> diagram_anchor(const std::optional<std::string>& node,
                                                                         const std::optional<std::string>& edge,
                                                                         std::optional<std::uint32_t> line) {
  if (node) return model::Anchor{model::AnchorNode{*node}};
  if (edge) {
    auto anchor = edge_anchor(*edge);
    if (!anchor) return std::unexpected(anchor.error());
    return model::Anchor{std::move(*anchor)};
  }
  if (line) {
    // One line is a range that starts and ends on it: 7 becomes 7 to 7.
    model::AnchorSource source;
    source.start_line = *line;
    source.end_line = *line;
    return model::Anchor{source};
  }
  // A success that holds no anchor, which callers must tell apart from a refusal.
  return std::optional<model::Anchor>();
}

// The quote has two possible homes: with a file it goes into the line anchor, without one it is
// handed back on its own for the block or message. The combinations are checked before the paths
// are resolved.
std::expected<FileTargetParts, std::string> file_target(const FileOptions& options) {
  if (!options.file) {
    if (options.quote && !options.has_block_or_message) {
      return std::unexpected("--quote goes with --block or --message, or with --file and --lines");
    }
    return FileTargetParts{std::nullopt, options.quote};
  }
  FileTarget target;
  if (options.lines) {
    model::AnchorSource source;
    source.start_line = options.lines->start;
    source.end_line = options.lines->end;
    source.quote = options.quote;
    if (options.side) source.side = model_side(*options.side);
    source.commit = options.commit;
    target.anchor = std::move(source);
  } else if (options.quote) {
    return std::unexpected("--quote with --file needs --lines");
  }
  auto file = full_path(*options.file);
  if (!file) return std::unexpected(file.error());
  target.file = std::move(*file);
  if (options.root) {
    auto root = full_path(*options.root);
    if (!root) return std::unexpected(root.error());
    target.root = std::move(*root);
  }
  // The quote, if given, is already in the anchor, so the second part stays empty and no caller
  // applies it twice.
  return FileTargetParts{std::move(target), std::nullopt};
}

std::expected<std::map<std::string, std::string>, std::string> parse_info(const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& value : values) {
    // Only the first `=` splits, so a value may contain more: `a=b=c` gives `a` and `b=c`.
    std::size_t equals = value.find('=');
    if (equals == std::string::npos) return std::unexpected(quoted("--info expects `key=value`, got `", value));
    std::string_view whole = value;
    pairs.emplace_back(std::string(text::trim(whole.substr(0, equals))),
                       std::string(text::trim(whole.substr(equals + 1))));
  }
  // Sorted by key and kept in order within a key, so that the last one given wins.
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<std::string, std::string> info;
  // Equal keys arrive in the order given and each assignment replaces the one before: `k=1` then
  // `k=2` leaves 2.
  for (auto& [key, value] : pairs) info[key] = std::move(value);
  return info;
}

std::expected<model::TimeSpan, std::string> parse_time_span(std::string_view value) {
  auto stretch = parse_time_stretch(value);
  if (!stretch) return std::unexpected(stretch.error());
  return model::TimeSpan{stretch->start, stretch->end};
}

std::expected<ImageFormat, std::string> image_format(std::optional<ImageFormat> as,
                                                     const std::optional<std::filesystem::path>& out) {
  if (as) return *as;
  if (!out) return ImageFormat::Png;
  // A missing extension compares unequal to both names below, so `out` or `.png` ends in the
  // refusal and does not fall back to png.
  std::optional<std::string> extension = extension_of(*out);
  if (extension == "png") return ImageFormat::Png;
  if (extension == "svg") return ImageFormat::Svg;
  return std::unexpected("cannot tell the image format from " + out->string() +
                         ", name it .png or .svg or pass --as");
}

std::vector<EmbedRequest> embed_requests(const std::vector<std::string>& values, bool read_only) {
  std::vector<EmbedRequest> requests;
  for (const std::string& value : values) {
    std::size_t hash = value.find('#');
    // Without a `#`, `hash` is npos and the whole value is the page. `guide.md#3` gives page
    // `guide` and block `3`; the loop below also takes `a.md.md` down to `a`.
    std::string page = value.substr(0, hash);
    while (page.ends_with(".md")) page.resize(page.size() - 3);
    std::optional<std::string> block;
    // A value ending in `#` yields an empty block, which is not the same as no block.
    if (hash != std::string::npos) block = value.substr(hash + 1);
    requests.push_back({std::move(page), std::move(block), read_only});
  }
  return requests;
}

}  // namespace zenip::cli
