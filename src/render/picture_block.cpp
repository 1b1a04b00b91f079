/*
 * Decides what a paragraph holding nothing but one picture becomes: a diagram, an HTTP request
 * block, an audio or video player, or an image; other paragraphs are rendered as plain ones. The
 * picture's destination is resolved to a path, and its extension picks the case, diagrams first
 * and requests next. Diagrams and requests return without paragraph HTML, while players and images
 * gather their file facts and then go through the plain paragraph's rendering, which may put the
 * writing off. Files are read through one size-limited reader, and the checksum table is shared
 * under its lock.
 */
#include "render/picture_block.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <system_error>

#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/fs.hpp"
#include "core/fnv.hpp"
#include "core/text.hpp"
#include "format/format.hpp"
#include "render/page_paths.hpp"

namespace zenip::render {

namespace {

std::string system_error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// The cast makes the multiplication 64-bit. Keeping the nanoseconds tells apart two writes within
// one second: 5 s and 7 ns give 5,000,000,007.
std::int64_t modification_ns(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Why a shown file was not read; `refused` when it exists but is no regular file or is
// over the limit (the caller warns about those), else a system error.
struct ReadFailure {
  // Decides whether the reader of the page hears of it: picture_checksum passes the reason on only
  // when this is set, so a missing picture gives no warning there.
  bool refused = false;
  std::string reason;
};

// Streams a regular file of at most `limit` bytes into `sink`. Devices and FIFOs are
// refused before they are opened, and again after (the path may have been swapped);
// the open never blocks, and a file that grows past the limit while read is refused.
std::optional<ReadFailure> stream_regular_file(const std::filesystem::path& path, std::uint64_t limit,
                                               const std::function<void(std::string_view)>& sink) {
  struct stat st {};
  if (os::stat(path.c_str(), &st) != 0) return ReadFailure{false, system_error_text(errno)};
  auto too_large = [&] { return ReadFailure{true, "larger than " + std::to_string(limit) + " bytes"}; };
  if (!S_ISREG(st.st_mode)) return ReadFailure{true, "not a regular file"};
  if (static_cast<std::uint64_t>(st.st_size) > limit) return too_large();
  fs::OwnedFd fd = fs::open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (!fd) return ReadFailure{false, system_error_text(errno)};
  std::optional<ReadFailure> failure;
  // Asks the descriptor rather than the path, so the answer is about the file that was really
  // opened.
  if (os::fstat(fd.get(), &st) != 0) {
    failure = ReadFailure{false, system_error_text(errno)};
  } else if (!S_ISREG(st.st_mode)) {
    failure = ReadFailure{true, "not a regular file"};
  } else {
    char buffer[65536];
    std::uint64_t total = 0;
    while (!failure) {
      ssize_t n = fs::read_some(fd.get(), buffer, sizeof buffer);
      if (n < 0) {
        failure = ReadFailure{false, system_error_text(errno)};
        break;
      }
      if (n == 0) break;
      // Counted before the piece is handed on, so the sink never gets more than the limit in
      // total; a file of exactly the limit passes. Earlier pieces have been delivered by the time
      // a failure is returned, so callers must drop what they gathered.
      total += static_cast<std::uint64_t>(n);
      if (total > limit) {
        failure = too_large();
        break;
      }
      sink(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  return failure;
}

// A dot at the very start makes a hidden file's name, not an extension: ".mp3" has none,
// "a.tar.gz" has "gz", and "name." has an empty one.
std::string_view last_component_extension(std::string_view name) {
  if (name == "..") return {};
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool blank_piece(std::string_view text) { return text::trim(text).empty(); }

void render_plain_paragraph(std::span<const Event> events, RenderedPage& page, RenderState& state,
                            const RenderContext& context, model::PageBlock& block, model::BlockKind kind) {
  block.kind = kind;
  const auto footnote = [](const Event& e) { return e.kind == EventKind::footnote_reference; };
  // Footnotes are numbered in page order through the shared state, so a paragraph with a reference
  // must be written now, in its turn.
  if (state.deferred && context.html && std::none_of(events.begin(), events.end(), footnote)) {
    const std::size_t asked_at = context.asked_page_ids ? context.asked_page_ids->size() : 0;
    // The block is remembered by its index, because the vector may move its elements as it grows.
    // The subtraction needs `block` to be an element of page.blocks. The sizes of the diagnostics
    // and asked lists mark where this paragraph's own entries belong once written.
    state.deferred->push_back(
        {static_cast<std::size_t>(&block - page.blocks.data()), events, page.diagnostics.size(), {}, asked_at, {}});
    return;
  }
  // A reader of the page's other facts reads neither the text nor the HTML.
  if (context.html)
    write_block_text_and_html(events, context, state, page.diagnostics, block);
  else
    block.html = block_html(events, context, state, page.diagnostics, block.start_line);
}

}  // namespace

// Expects the paragraph's own start and end events around the content and skips both. Blank text
// and line breaks beside the picture are allowed; other text, a second picture or a link around it
// gives none.
std::optional<SinglePicture> single_picture(std::span<const Event> events) {
  std::optional<SinglePicture> found;
  std::string description;
  int inside = 0;
  // Written as i + 1 < size, since size - 1 would wrap round for an empty span.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    const Event& e = events[i];
    // Counts nested pictures, so that an inner one's end does not close the outer. For "![a
    // ![b](y.png) c](x.png)" the count goes 1, 2, 1, 0, the description is "a b c" and the
    // destination stays x.png.
    if (inside > 0) {
      if (e.starts(Tag::image)) ++inside;
      if (e.ends(Tag::image)) --inside;
      if (e.kind == EventKind::text) description.append(e.text);
      continue;
    }
    if (e.starts(Tag::image) && !found) {
      found = SinglePicture{std::string(e.text), {}};
      inside = 1;
      continue;
    }
    bool allowed = ((e.kind == EventKind::text || e.kind == EventKind::code) && blank_piece(e.text)) ||
                   e.kind == EventKind::soft_break || e.kind == EventKind::hard_break;
    if (!allowed) return std::nullopt;
  }
  if (!found || inside > 0) return std::nullopt;
  found->alt = std::string(text::trim(description));
  return found;
}

// The query and fragment go first, then the folders, so that a dot in either is not taken for the
// extension's: "v1.2/a.MP4?x=1.5" becomes "a.MP4", then "mp4", a video. An unknown or missing
// extension counts as a picture.
MediaKind media_kind(std::string_view target) {
  target = target.substr(0, target.find_first_of("?#"));
  std::size_t slash = target.rfind('/');
  std::string ext = text::ascii_lowered(
      last_component_extension(slash == std::string_view::npos ? target : target.substr(slash + 1)));
  for (std::string_view a : {"mp3", "m4a", "wav", "ogg", "oga", "aac", "opus", "flac"})
    if (ext == a) return MediaKind::audio;
  for (std::string_view v : {"mp4", "mov", "m4v", "ogv", "webm"})
    if (ext == v) return MediaKind::video;
  return MediaKind::picture;
}

bool is_diagram_file(const std::filesystem::path& path, const RenderContext& context) {
  if (!context.is_diagram_extension) return false;
  auto ext = format::path_extension(path);
  return ext && context.is_diagram_extension(*ext);
}

// Finds the same diagrams as picture_paragraph will, by the same tests and with the same relative
// path as the key, but ahead of the rendering. Only paragraphs at depth 0 count; one inside a list
// or quote is passed over.
std::unordered_set<std::string> shown_diagram_files(std::span<const Event> events, const RenderContext& context) {
  std::unordered_set<std::string> shown;
  if (!context.is_diagram_extension) return shown;
  std::size_t depth = 0;
  std::size_t paragraph = 0;  // where the top-level paragraph open now starts
  bool picture = false;       // whether it holds a picture
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.kind == EventKind::start) {
      if (depth == 0 && e.tag == Tag::paragraph) {
        paragraph = i;
        picture = false;
      }
      picture = picture || e.tag == Tag::image;
      ++depth;
      continue;
    }
    // An end without a start is ignored, as the unsigned depth would wrap below zero.
    if (e.kind != EventKind::end || depth == 0) continue;
    --depth;
    if (depth != 0 || e.tag != Tag::paragraph || !picture) continue;
    // The span takes in both the start and the end event, as single_picture expects: a paragraph
    // from event 4 to event 8 gives 5 events.
    auto single = single_picture(events.subspan(paragraph, i + 1 - paragraph));
    if (!single) continue;
    auto path = resolve_link_path(single->destination, context.page_folder);
    if (path && is_diagram_file(*path, context)) shown.insert(relative_slash_path(*path, context.root));
  }
  return shown;
}

// None means the paragraph is no request and the caller tries the next kind. A request whose file
// cannot be used still returns a render, with `error` set in place of the source.
std::optional<model::PluginRender> request_block(std::span<const Event> events, const RenderContext& context) {
  auto picture = single_picture(events);
  if (!picture) return std::nullopt;
  auto path = resolve_link_path(picture->destination, context.page_folder);
  if (!path) return std::nullopt;
  auto ext = format::path_extension(*path);
  if (!ext || (*ext != "http" && *ext != "rest")) return std::nullopt;
  std::string rel = relative_slash_path(*path, context.root);
  model::PluginRender plugin;
  plugin.plugin = "http";
  plugin.lang = "http";
  json::object data;
  data["file"] = rel;
  data["title"] = picture->alt;
  plugin.data = json::value(std::move(data));
  bool outside = false;
  const std::string_view components = rel;
  // Compares whole components, so "@upper/a.http" is not outside. For "@up/a.http", 10 characters
  // long, `at` goes 0, 4, then 11, which ends the loop.
  for (std::size_t at = 0; at <= components.size();) {
    std::size_t slash = components.find('/', at);
    std::size_t end = slash == std::string_view::npos ? components.size() : slash;
    outside = outside || components.substr(at, end - at) == "@up";
    at = end + 1;
  }
  if (outside) {
    plugin.error = picture->destination + " is outside the book";
    return plugin;
  }
  std::string source;
  auto failure = stream_regular_file(*path, request_read_limit, [&](std::string_view piece) { source.append(piece); });
  // The text goes into the page's JSON, so bytes that are no UTF-8 do not read as text.
  if (!failure && !text::is_valid_utf8(source)) failure = ReadFailure{false, "the file is not UTF-8 text"};
  if (failure)
    plugin.error = "cannot read " + picture->destination + ": " + failure->reason;
  else
    plugin.source = std::move(source);
  return plugin;
}

// A kept checksum is reused while the file's length and modification time are unchanged. The lock
// is not held during the read, so two threads may hash the same file at once, and the later one's
// entry stays.
std::optional<std::string> picture_checksum(PictureChecksums& checksums, const std::filesystem::path& path,
                                            std::string* refusal) {
  struct stat st {};
  if (os::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto length = static_cast<std::uint64_t>(st.st_size);
  std::int64_t modified = modification_ns(st);
  const std::string key = path.string();
  {
    std::lock_guard guard(checksums.lock);
    const auto& table = checksums.entries;
    if (auto it = table.find(key);
        it != table.end() && it->second.length == length && it->second.modified == modified && S_ISREG(st.st_mode))
      return it->second.checksum;
  }
  std::uint64_t hash = text::fnv1a64_basis;
  // The hash runs on from piece to piece, so the result does not depend on how the reads split the
  // file.
  auto failure = stream_regular_file(path, picture_read_limit,
                                     [&](std::string_view piece) { hash = text::fnv1a64_continue(hash, piece); });
  if (failure) {
    if (failure->refused && refusal) *refusal = failure->reason;
    return std::nullopt;
  }
  std::string checksum = text::hex16(hash);
  std::lock_guard guard(checksums.lock);
  // Stores the length and time seen before the read. If the file is rewritten meanwhile, the next
  // call finds a different time or length and reads it again.
  checksums.entries[key] = PictureChecksums::Entry{length, modified, checksum};
  return checksum;
}

// The first match in the list's order wins: for "clip.mp4", "clip.png" is preferred to "clip.jpg".
// The error code overload makes a failed check count as no poster.
std::optional<std::filesystem::path> video_poster(const std::filesystem::path& path) {
  for (const char* ext : {"png", "jpg", "jpeg", "webp"}) {
    std::filesystem::path poster = path;
    poster.replace_extension(ext);
    std::error_code error;
    if (fs::is_regular_file(poster, error)) return poster;
  }
  return std::nullopt;
}

// Needs the block's key and start line set beforehand, as diagram entries and warnings copy them.
void picture_paragraph(std::span<const Event> events, RenderedPage& page, RenderState& state,
                       const RenderContext& context, model::PageBlock& block) {
  auto picture = state.may_hold_pictures ? single_picture(events) : std::nullopt;
  if (!picture) return render_plain_paragraph(events, page, state, context, block, model::BlockKind::paragraph);
  auto path = resolve_link_path(picture->destination, context.page_folder);
  if (path && is_diagram_file(*path, context)) {
    std::string rel = relative_slash_path(*path, context.root);
    model::DiagramEntry entry;
    entry.id = rel;
    entry.title = picture->alt.empty() ? rel : picture->alt;
    entry.path = *path;
    entry.block = block.key;
    entry.line = block.start_line;
    page.diagrams.push_back(std::move(entry));
    block.kind = model::BlockKind::diagram;
    block.diagram = std::move(rel);
    return;
  }
  if (auto request = request_block(events, context)) {
    block.kind = model::BlockKind::plugin;
    // Text and checksum are taken from the request before it is moved into the block.
    block.text = request->source;
    block.checksum = text::fnv1a64_hex(request->source);
    block.plugin = std::move(*request);
    return;
  }
  MediaKind media = media_kind(picture->destination);
  model::BlockKind kind = media == MediaKind::audio   ? model::BlockKind::audio
                          : media == MediaKind::video ? model::BlockKind::video
                                                      : model::BlockKind::image;
  if (path) {
    page.shown_files.push_back(*path);
    if (media == MediaKind::picture) {
      std::string refusal;
      PictureChecksums unkept;  // no table in the context: this file's checksum is kept nowhere
      block.checksum =
          picture_checksum(context.picture_checksums ? *context.picture_checksums : unkept, *path, &refusal);
      if (!refusal.empty())
        page.diagnostics.push_back({model::Severity::warning,
                                    "the picture `" + picture->destination + "` was not read: " + refusal,
                                    block.start_line});
    } else if (media == MediaKind::video) {
      if (auto poster = video_poster(*path)) block.poster = file_address(context.document, *poster, context.root);
    }
  }
  // Comes last, so that a warning about the picture's file is already among the page's diagnostics
  // when a deferred paragraph notes the place for its own.
  render_plain_paragraph(events, page, state, context, block, kind);
}

}  // namespace zenip::render
