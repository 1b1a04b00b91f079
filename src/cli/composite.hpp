#pragma once
// Options whose one value carries a small grammar of its own (`--edge Client..Server#2`,
// `--time 0:40-0:48`, `--info model_family=opus`), or that only mean something together
// (`--quote` with `--block`, `--message`, or `--file` and `--lines`). The command runner
// turns them into the records its requests carry and refuses bad combinations before
// anything is sent. Every check is a pure function of the values; a refusal is the short
// message to show, with the user's text in it unchanged.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/values.hpp"
#include "model/shared/anchor.hpp"
#include "model/conversations/comment_params.hpp"

namespace zenip::cli {

// The anchor `--node`, `--edge` or `--line` names; the first of them given decides and the
// others are not looked at. Nothing when none is given.
std::expected<std::optional<model::Anchor>, std::string> diagram_anchor(const std::optional<std::string>& node,
                                                                         const std::optional<std::string>& edge,
                                                                         std::optional<std::uint32_t> line);

// A file of a project that a message points at instead of the book.
struct FileTarget {
  std::filesystem::path file;                 // absolute
  std::optional<std::filesystem::path> root;  // absolute
  std::optional<model::AnchorSource> anchor;  // the lines meant
  bool operator==(const FileTarget&) const = default;
};

// What `--file` and `--quote` give: the file target, or, without `--file`, the quote on its
// own for the block or message reference.
struct FileTargetParts {
  std::optional<FileTarget> target;
  std::optional<std::string> quote;
  bool operator==(const FileTargetParts&) const = default;
};

// The options as given; callers name only those present.
struct FileOptions {
  std::optional<std::filesystem::path> file{};
  std::optional<LineRange> lines{};
  std::optional<std::string> quote{};
  std::optional<std::filesystem::path> root{};
  bool has_block_or_message = false;
  std::optional<Side> side{};
  std::optional<std::string> commit{};
};

// Relative paths are made absolute against the current directory, `.` and `..` folded
// without following links; the file need not exist.
std::expected<FileTargetParts, std::string> file_target(const FileOptions& options);

// The `--info key=value` pairs of `attach`, by key; of a key given twice the last one wins.
std::expected<std::map<std::string, std::string>, std::string> parse_info(const std::vector<std::string>& values);

// The value of `--time`: a moment or a stretch of a recording.
std::expected<model::TimeSpan, std::string> parse_time_span(std::string_view value);

// The picture format of `render`: `--as`, else the extension of `--out`, else png.
std::expected<ImageFormat, std::string> image_format(std::optional<ImageFormat> as,
                                                     const std::optional<std::filesystem::path>& out);

// One `--embed` of a message: a page, and a block of it when the value names one; the
// record the message methods read.
using EmbedRequest = model::EmbedInput;

// The `--embed` values in their order, each carrying the `--read-only` switch.
std::vector<EmbedRequest> embed_requests(const std::vector<std::string>& values, bool read_only);

}  // namespace zenip::cli
