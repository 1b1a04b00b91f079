#pragma once
// Paragraphs that hold a single picture on a line of their own. What the picture points
// at decides the block: a diagram file is drawn as the diagram, a request file (".http",
// ".rest") becomes a request block to try out, an audio or video file a player, anything
// else a picture block. Pictures get the checksum of their file, videos a poster picture
// found beside them.
//
// Checksums are kept in the renderer's PictureChecksums (the render context's; a server
// keeps one for its life) keyed by path and checked against the file's length and
// modification time, so re-rendering re-reads only changed files. Its lock is never held
// while a file is read. Only regular files are read, streamed and up
// to a size limit: a target that reaches a device, a FIFO or a huge file is refused
// with a warning instead of hanging or exhausting the renderer.
//
// Nothing here fails the block: what cannot be read only leaves a checksum or poster out,
// or puts the reason into a request block's `error`.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "model/pages/page.hpp"
#include "render/events.hpp"
#include "render/page_render.hpp"

namespace zenip::render {

// Files larger than these are not read.
inline constexpr std::uint64_t picture_read_limit = 256ull << 20;
inline constexpr std::uint64_t request_read_limit = 4ull << 20;

struct SinglePicture {
  std::string destination;  // as written in the page
  std::string alt;          // the description, trimmed
};

enum class MediaKind { audio, video, picture };

// The one picture of a paragraph, when nothing but white space and breaks surround it.
std::optional<SinglePicture> single_picture(std::span<const Event> events);

// By the extension of the target's last component (cut at its first "?" or "#").
MediaKind media_kind(std::string_view target);

// Whether the path's extension is a diagram format's, by the context's test.
bool is_diagram_file(const std::filesystem::path& path, const RenderContext& context);

// The diagram files the page's top-level paragraphs show as figures (a paragraph of one
// picture of a diagram file), by their slash paths under the book: what a link to a
// diagram file may lead to on the page.
std::unordered_set<std::string> shown_diagram_files(std::span<const Event> events, const RenderContext& context);

// The request block of a paragraph whose single picture names a ".http" or ".rest" file.
std::optional<model::PluginRender> request_block(std::span<const Event> events, const RenderContext& context);

// The checksums of the picture files read so far, by path, with the length and
// modification time each was read at. `lock` guards `entries` and is held only for a
// lookup or an insertion, never while a file is read. Kept by whoever renders: a
// server's features, or a command, test or benchmark of its own where it renders.
struct PictureChecksums {
  struct Entry {
    std::uint64_t length = 0;
    std::optional<std::int64_t> modified;
    std::string checksum;
  };
  std::mutex lock;
  std::unordered_map<std::string, Entry> entries;
};

// The FNV-1a 64 checksum of a picture file, 16 lower-case hex digits, from `checksums`
// when the file's length and modification time are unchanged (and kept there when it
// was read). None for a missing or unreadable file; `refusal` (optional) receives why a
// file that exists was refused (no regular file, or over `picture_read_limit`).
std::optional<std::string> picture_checksum(PictureChecksums& checksums, const std::filesystem::path& path,
                                            std::string* refusal = nullptr);

// The first of the path with the extension png, jpg, jpeg or webp that is a regular file.
std::optional<std::filesystem::path> video_poster(const std::filesystem::path& path);

// Fills `block` (its key and lines already set) from a top-level paragraph; adds to the
// page's diagrams, shown files and warnings. No single picture: a plain paragraph.
void picture_paragraph(std::span<const Event> events, RenderedPage& page, RenderState& state,
                       const RenderContext& context, model::PageBlock& block);

}  // namespace zenip::render
