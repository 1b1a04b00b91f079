#include "render/page_render.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


#include "core/text.hpp"
#include "render/fence_block.hpp"
#include "render/html_safety.hpp"
#include "render/picture_block.hpp"
#include "render/slug.hpp"
#include "render/string_out.hpp"

namespace zenip::render {

namespace {

// The text after "zenip:" of a directive comment that stands alone (trimmed); none
// when the comment is no directive comment.
std::optional<std::string_view> directive_body(std::string_view comment) {
  if (comment.size() < 7 || !comment.starts_with("<!--") || !comment.ends_with("-->")) return std::nullopt;
  std::string_view inner = comment.substr(4, comment.size() - 7);
  if (inner.find("-->") != std::string_view::npos) return std::nullopt;
  inner = text::trim(inner);
  if (!inner.starts_with("zenip:")) return std::nullopt;
  return text::trim(inner.substr(6));
}

// The next block's key, "section/n", written into `key`. Made in a buffer of its own
// and given to the string at once: every block of a page takes one, and the string's
// steps one by one cost more than the rest of a plain paragraph's facts.
void next_key(RenderState& state, std::string& key) {
  ++state.section_number;
  std::string_view section = state.section_slug ? std::string_view(*state.section_slug) : std::string_view("top");
  char made[96];
  constexpr std::size_t digits_room = 21;  // a 64-bit number and the slash
  if (section.size() + digits_room > sizeof made) {
    key.assign(section);
    key += '/';
    key += std::to_string(state.section_number);
    return;
  }
  std::memcpy(made, section.data(), section.size());
  char* at = made + section.size();
  *at++ = '/';
  at = std::to_chars(at, made + sizeof made, state.section_number).ptr;
  key.clear();
  key.append(made, static_cast<std::size_t>(at - made));
}

// The id a plugin fence gives itself: the first line (not indented) "id: x", else
// "name: x", whose value passes as a block id.
std::optional<std::string> fence_own_id(std::string_view source) {
  for (std::string_view key : {std::string_view("id"), std::string_view("name")}) {
    std::size_t at = 0;
    while (at <= source.size()) {
      std::size_t eol = source.find('\n', at);
      std::string_view line = source.substr(at, eol == std::string_view::npos ? std::string_view::npos : eol - at);
      at = eol == std::string_view::npos ? source.size() + 1 : eol + 1;
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (line.empty() || line.front() == ' ' || line.front() == '\t' || text::trim(line.substr(0, 1)).empty()) continue;
      std::size_t colon = line.find(':');
      if (colon == std::string_view::npos || text::trim(line.substr(0, colon)) != key) continue;
      std::string_view value = text::trim(line.substr(colon + 1));
      while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
      value = text::trim(value);
      if (is_block_id(value)) return std::string(value);
    }
  }
  return std::nullopt;
}

// The length of the white-space character at `p`, or 0 when none starts there. Only
// the bytes C2, E1, E2 and E3 can start one beyond ASCII (U+0085, U+00A0, U+1680,
// U+2000 to U+205F, U+3000).
std::size_t white_space_length(const char* p, const char* end) {
  auto c = static_cast<unsigned char>(*p);
  if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  if (c != 0xC2 && c != 0xE1 && c != 0xE2 && c != 0xE3) return 0;
  char32_t code = 0;
  std::size_t n = text::utf8_char(std::string_view(p, static_cast<std::size_t>(end - p)), code);
  return is_white_space(code) ? n : 0;
}

// Whether two spaces follow each other. A plain byte loop: searching for "  " with
// find() calls memchr once per single space, which costs more on short prose.
bool has_double_space(std::string_view piece) {
  for (std::size_t i = 1; i < piece.size(); ++i)
    if (piece[i] == ' ' && piece[i - 1] == ' ') return true;
  return false;
}

// Whether a piece is words joined by single spaces already, with no other white space
// and no byte that may start a wider white-space character: most pieces are.
bool already_joined(std::string_view piece) {
  static const auto special = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0x09; c <= 0x0D; ++c) t[static_cast<std::size_t>(c)] = 1;
    for (int c : {0xC2, 0xE1, 0xE2, 0xE3}) t[static_cast<std::size_t>(c)] = 1;
    return t;
  }();
  if (piece.empty() || piece.front() == ' ' || piece.back() == ' ') return false;
  // Eight bytes at a time: plain ASCII above the control characters, and no double
  // space, settles it; anything else is looked at byte by byte below. The double
  // spaces are found in the same pass, since a separate search over the piece cost
  // more than all the rest of this test.
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr std::uint64_t spaces8 = 0x2020202020202020ULL;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time first, where the processor has the instructions for it.
  {
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i first_printable = _mm_set1_epi8(0x20);
    unsigned carry = 0;  // whether the byte before the chunk is a space
    for (; i + 16 <= piece.size(); i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + i));
      // Bytes from 0x80 up count as negative, so this finds them and the control bytes.
      if (_mm_movemask_epi8(_mm_cmplt_epi8(v, first_printable)) != 0) break;
      auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space)));
      if (spaces & ((spaces << 1) | carry)) return false;
      carry = (spaces >> 15) & 1u;
    }
    // The bytes after the last whole sixteen, in the sixteen that end the piece: the
    // bytes before them passed already, and the pair across the border is inside.
    if (i < piece.size() && i + 16 > piece.size() && piece.size() >= 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + piece.size() - 16));
      if (_mm_movemask_epi8(_mm_cmplt_epi8(v, first_printable)) == 0) {
        auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space)));
        return (spaces & (spaces << 1)) == 0;
      }
    }
  }
#endif
  std::uint64_t prev_spaces = i > 0 && piece[i - 1] == ' ' ? std::uint64_t{0x80} << 56 : 0;  // the space marks of the eight bytes before
  // The shifts below take the first byte of the piece as the lowest of the word.
  static_assert(std::endian::native == std::endian::little);
  for (; i + 8 <= piece.size(); i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, piece.data() + i, 8);
    if ((w & high) | ((w - spaces8) & ~w & high)) break;
    // Every byte is below 0x80 here, so a byte of `w ^ spaces8` is zero exactly where
    // `w` holds a space, and adding 0x7F sets its top bit exactly where it is not:
    // `spaces` has 0x80 in each byte that is a space.
    std::uint64_t spaces = ~((w ^ spaces8) + low7) & high;
    // A space whose byte before (in this word, or the last of the previous one) is a space too.
    if (spaces & ((spaces << 8) | (prev_spaces >> 56))) return false;
    prev_spaces = spaces;
  }
  if (i + 8 > piece.size()) {
    bool plain = true;
    for (std::size_t j = i; j < piece.size(); ++j) {
      auto c = static_cast<unsigned char>(piece[j]);
      plain = plain && c >= 0x20 && c < 0x80;
    }
    // The tail, from the last byte the words covered.
    if (plain) {
      const std::size_t from = i > 0 ? i - 1 : 0;
      return !has_double_space(std::string_view(piece.data() + from, piece.size() - from));
    }
  }
  unsigned bad = 0;
  unsigned char prev = 0;
  for (char ch : piece) {
    auto c = static_cast<unsigned char>(ch);
    bad |= special[c] | static_cast<unsigned>(c == ' ' && prev == ' ');
    prev = c;
  }
  return bad == 0;
}

// Appends the words of a piece; white space only makes a space due before the next word.
void append_words(StringOut& out, bool& space_due, std::string_view piece) {
  std::string_view inner = piece;
  bool leading = false;
  while (!inner.empty() && inner.front() == ' ') {
    inner.remove_prefix(1);
    leading = true;
  }
  std::size_t trailing = 0;
  while (trailing < inner.size() && inner[inner.size() - 1 - trailing] == ' ') ++trailing;
  inner.remove_suffix(trailing);
  if (inner.empty() && (leading || trailing)) {
    space_due = true;
    return;
  }
  if (already_joined(inner)) {
    if ((space_due || leading) && !out.empty()) out.put(' ');
    out.put(inner);
    space_due = trailing > 0;
    return;
  }
  const char* p = piece.data();
  const char* end = p + piece.size();
  while (p < end) {
    std::size_t white = white_space_length(p, end);
    if (white) {
      space_due = true;
      p += white;
      continue;
    }
    const char* word = p++;
    while (p < end) {
      auto c = static_cast<unsigned char>(*p);
      if (c > ' ' && c < 0x80) {
        ++p;
        continue;
      }
      if (white_space_length(p, end)) break;
      ++p;
    }
    if (space_due && !out.empty()) out.put(' ');
    space_due = false;
    out.put(std::string_view(word, static_cast<std::size_t>(p - word)));
  }
}

bool handle_directive_comment(std::span<const Event> events, std::uint32_t start_line,
                              RenderState& state) {
  std::string joined;
  for (const auto& e : events)
    if (e.kind == EventKind::html) joined += e.text;
  std::string_view comment = text::trim(joined);
  auto body = directive_body(comment);
  if (!body) return false;
  auto words = split_words(*body);
  std::optional<ColumnDirectiveKind> kind;
  if (!words.empty() && words[0] == "columns") kind = ColumnDirectiveKind::columns;
  if (words.size() == 1 && words[0] == "column") kind = ColumnDirectiveKind::column;
  if (words.size() == 2 && words[0] == "end" && words[1] == "columns") kind = ColumnDirectiveKind::end_columns;
  if (kind) {
    state.column_directives.push_back({state.blocks_made, start_line, *kind});
    return true;
  }
  if (auto id = directive_id(comment)) state.pending_id = std::move(id);
  return true;
}

std::optional<std::string> inline_id(std::span<const Event> events) {
  for (std::size_t i = 1; i < events.size(); ++i) {
    if (events[i].starts(Tag::list)) break;
    if (events[i].kind != EventKind::inline_html) continue;
    if (auto id = directive_id(events[i].text)) return id;
  }
  return std::nullopt;
}

void render_heading(RenderedPage& page, std::span<const Event> events, const RenderContext& context,
                    RenderState& state, model::PageBlock& block) {
  std::string text = block_text(events);
  std::string slug = heading_slug(text, state.heading_ids);
  state.section_slug = slug;
  state.section_number = 0;
  std::uint8_t level = events.front().level;
  if (level == 1 && !page.first_heading) page.first_heading = text;
  const bool first_block = state.blocks_made == 1;
  if (level <= 3 && !(level == 1 && first_block)) page.toc.push_back({slug, text, level});
  block.kind = model::BlockKind::heading;
  if (!context.html) {
    // A rendering for the other facts keeps no heading (kept_for_facts): its links
    // only ask, and its key, slug and text are read by no one.
    block_html(events, context, state, page.diagnostics, block.start_line);
    return;
  }
  // The element's id is the slug, whatever id the page's attributes gave it. The copy
  // of the events is kept from heading to heading on this thread.
  thread_local std::vector<Event> own;
  own.assign(events.begin(), events.end());
  own.front().text = slug;
  block.key = slug;
  block.slug = slug;
  block.level = level;
  block.text = std::move(text);
  block.html = block_html(own, context, state, page.diagnostics, block.start_line);
}

void render_default(std::span<const Event> events, const RenderContext& context, RenderState& state,
                    RenderedPage& page, model::PageBlock& block, model::BlockKind kind) {
  block.kind = kind;
  next_key(state, block.key);
  write_block_text_and_html(events, context, state, page.diagnostics, block);
}

// The one place where a block's first event decides who renders it. Code blocks go to
// the fence rules (diagrams, plugin blocks, code), paragraphs to the picture rules
// (diagram files, requests, players, pictures, else a paragraph).
void dispatch_block(RenderedPage& page, std::span<const Event> events, const RenderContext& context,
                    RenderState& state, model::PageBlock& block) {
  const Event& first = events.front();
  if (first.kind == EventKind::rule) return render_default(events, context, state, page, block, model::BlockKind::rule);
  if (first.kind != EventKind::start) return render_default(events, context, state, page, block, model::BlockKind::html);
  switch (first.tag) {
    case Tag::paragraph:
      next_key(state, block.key);
      return picture_paragraph(events, page, state, context, block);
    case Tag::code_block:
      next_key(state, block.key);
      return fence_block(events, page, state, context, block);
    case Tag::heading: return render_heading(page, events, context, state, block);
    case Tag::list: return render_default(events, context, state, page, block, model::BlockKind::list);
    case Tag::block_quote: return render_default(events, context, state, page, block, model::BlockKind::quote);
    case Tag::footnote_definition:
      return render_default(events, context, state, page, block, model::BlockKind::footnote);
    case Tag::table: return render_default(events, context, state, page, block, model::BlockKind::table);
    default: return render_default(events, context, state, page, block, model::BlockKind::html);
  }
}

}  // namespace

std::optional<std::string> directive_id(std::string_view comment) {
  comment = text::trim(comment);
  if (comment.size() <= 6 || !comment.starts_with("<!--") || !comment.ends_with("-->")) return std::nullopt;
  std::string_view between = text::trim(comment.substr(4, comment.size() - 7));
  if (!between.starts_with("zenip:")) return std::nullopt;
  std::string_view rest = between.substr(6);
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t comma = rest.find(',', at);
    std::string_view part = rest.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    auto words = split_words(part);
    if (words.size() >= 2 && words[0] == "id" && is_block_id(words[1])) return std::string(words[1]);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return std::nullopt;
}

namespace {

void write_block_text(StringOut& out, std::span<const Event> events) {
  bool space_due = false;
  for (const auto& e : events) {
    switch (e.kind) {
      case EventKind::text:
      case EventKind::code: append_words(out, space_due, e.text); break;
      case EventKind::soft_break:
      case EventKind::hard_break: space_due = true; break;
      case EventKind::start:
        if (e.tag == Tag::list || e.tag == Tag::item) space_due = true;
        break;
      case EventKind::end:
        if (e.tag == Tag::paragraph || e.tag == Tag::heading || e.tag == Tag::item || e.tag == Tag::table_cell)
          space_due = true;
        break;
      default: break;
    }
  }
}

}  // namespace

namespace {

// Words joined by single spaces, built in one pass: a separator (white space in a
// piece, or one the structure adds) only marks that a space is due before the next
// word. `bytes`: the texts' size, the room the words take at most.
std::string text_of_block(std::span<const Event> events, std::size_t bytes) {
  std::string out;
  out.reserve(bytes);
  {
    StringOut sink(out);
    write_block_text(sink, events);
  }
  return out;
}

}  // namespace

std::string block_text(std::span<const Event> events) {
  std::size_t bytes = 0;
  for (const auto& e : events)
    if (e.kind == EventKind::text || e.kind == EventKind::code) bytes += e.text.size();
  return text_of_block(events, bytes);
}

namespace {

// Whether raw HTML names a "src": a cheap test before it is read as tags.
[[gnu::noinline]] bool names_a_source(std::string_view html) {
  for (std::size_t at = html.find_first_of("sS"); at != std::string_view::npos; at = html.find_first_of("sS", at + 1)) {
    if (at + 2 < html.size() && text::ascii_lower(html[at + 1]) == 'r' && text::ascii_lower(html[at + 2]) == 'c')
      return true;
  }
  return false;
}

// Raw HTML that may hold a picture's address. Asked of every event of a block, which
// is seldom raw HTML: that test stays in the caller's loop.
[[gnu::always_inline]] inline bool may_name_pictures(const Event& e) {
  return (e.kind == EventKind::html || e.kind == EventKind::inline_html) && names_a_source(e.text);
}

model::Diagnostic missing_page_warning(std::string_view target, std::uint32_t line) {
  constexpr std::string_view before = "the link to `";
  constexpr std::string_view after = "` leads to no page of this book";
  std::string text;
  text.reserve(before.size() + target.size() + after.size());
  text.append(before).append(target).append(after);
  return {model::Severity::warning, std::move(text), line};
}

// The room a block's text and HTML take, and the targets its HTML maps, measured in one
// pass over its events.
struct BlockSizes {
  std::size_t text = 0;     // the texts and code of the words
  std::size_t all = 0;      // every event's text
  std::size_t targets = 0;  // links, pictures and raw HTML that may name one
};

BlockSizes measure_block(std::span<const Event> events) {
  // Counted in locals: the sizes returned live in the caller's memory, which the call
  // for raw HTML might reach, so sums kept there are stored and read back every event.
  std::size_t text = 0;
  std::size_t all = 0;
  std::size_t targets = 0;
  for (const auto& e : events) {
    all += e.text.size();
    if (e.kind == EventKind::text || e.kind == EventKind::code) text += e.text.size();
    if (e.starts(Tag::link) || e.starts(Tag::image) || may_name_pictures(e)) ++targets;
  }
  return {text, all, targets};
}

std::string html_of_block(std::span<const Event> events, const RenderContext& context, RenderState& state,
                          std::vector<model::Diagnostic>& warnings, std::uint32_t start_line, const BlockSizes& sizes);

// What the links of a block ask the book's lookups, as block_html's rewriting asks it,
// with nothing written.
void asks_of_links(std::span<const Event> events, const RenderContext& context) {
  if (!context.asked_page_ids) return;
  LinkPlace place{context.page_folder, context.root, context.document, context.lookups,
                  context.is_diagram_extension ? &context.is_diagram_extension : nullptr, context.asked_page_ids,
                  false, context.link_folder ? &*context.link_folder : nullptr, context.shown_diagrams};
  for (const auto& e : events) {
    if (e.starts(Tag::link)) rewrite_link_target(e.text, place);
  }
}

}  // namespace

std::string block_html(std::span<const Event> events, const RenderContext& context, RenderState& state,
                       std::vector<model::Diagnostic>& warnings, std::uint32_t start_line) {
  const auto is_raw_html = [](const Event& e) {
    return e.kind == EventKind::html || e.kind == EventKind::inline_html;
  };
  if (context.raw_html_as_text && std::any_of(events.begin(), events.end(), is_raw_html)) {
    std::vector<Event> as_text(events.begin(), events.end());
    for (auto& e : as_text) {
      if (is_raw_html(e)) e.kind = EventKind::text;
    }
    RenderContext plain = context;
    plain.raw_html_as_text = false;
    return block_html(as_text, plain, state, warnings, start_line);
  }
  if (!context.html) {
    asks_of_links(events, context);
    return {};
  }
  return html_of_block(events, context, state, warnings, start_line, measure_block(events));
}

void write_block_text_and_html(std::span<const Event> events, const RenderContext& context, RenderState& state,
                               std::vector<model::Diagnostic>& warnings, model::PageBlock& block) {
  if (!context.html) {
    // A reader of the page's other facts reads no such block's text: only its links ask.
    block.html = block_html(events, context, state, warnings, block.start_line);
    return;
  }
  if (context.raw_html_as_text) {
    block.text = block_text(events);
    block.html = block_html(events, context, state, warnings, block.start_line);
    return;
  }
  const BlockSizes sizes = measure_block(events);
  block.text = text_of_block(events, sizes.text);
  block.html = html_of_block(events, context, state, warnings, block.start_line, sizes);
}

namespace {

std::string html_of_block(std::span<const Event> events, const RenderContext& context, RenderState& state,
                          std::vector<model::Diagnostic>& warnings, std::uint32_t start_line, const BlockSizes& sizes) {
  std::string out;
  // Room for the texts and the markup around them at once: growing the HTML piece by
  // piece cost one reallocation for most blocks.
  const std::size_t bytes = sizes.all;
  const std::size_t targets_count = sizes.targets;
  out.reserve(bytes + bytes / 8 + events.size() * 12 + targets_count * 32 + 32);
  if (targets_count == 0) {
    write_html(out, events, state.footnotes);
    return out;
  }
  // The link mapper: targets that lie in the book become their addresses. The copy of
  // the events and the new targets are kept from block to block on this thread; the
  // targets never grow past their reserve while they are written, so views stay valid.
  thread_local std::vector<Event> mapped;
  thread_local std::vector<std::string> targets;
  mapped.assign(events.begin(), events.end());
  targets.clear();
  targets.reserve(targets_count);
  LinkPlace place{context.page_folder, context.root, context.document, context.lookups,
                  context.is_diagram_extension ? &context.is_diagram_extension : nullptr, context.asked_page_ids,
                  true, context.link_folder ? &*context.link_folder : nullptr, context.shown_diagrams};
  for (auto& e : mapped) {
    if (e.starts(Tag::link)) {
      if (context.link_check) {
        if (auto warning = context.link_check(e.text))
          warnings.push_back({model::Severity::warning, std::move(*warning), start_line});
      }
      auto rewrite = rewrite_link_target(e.text, place);
      if (rewrite.kind == LinkRewrite::Kind::missing_page) warnings.push_back(missing_page_warning(e.text, start_line));
      if (rewrite.kind != LinkRewrite::Kind::unchanged) e.text = targets.emplace_back(std::move(rewrite.target));
    } else if (e.starts(Tag::image)) {
      if (auto path = resolve_link_path(e.text, context.page_folder))
        e.text = targets.emplace_back(file_address(context.document, *path, context.root));
    } else if (may_name_pictures(e)) {
      // Pictures written as raw HTML resolve as the page's Markdown pictures do; left
      // alone, a relative address would resolve under the page's own address.
      auto picture_address = [&](std::string_view address) -> std::optional<std::string> {
        auto path = resolve_link_path(address, context.page_folder);
        if (!path) return std::nullopt;
        return file_address(context.document, *path, context.root);
      };
      if (auto html = map_picture_addresses(e.text, picture_address)) e.text = targets.emplace_back(std::move(*html));
    }
  }
  write_html(out, mapped, state.footnotes);
  return out;
}

}  // namespace

void write_deferred_paragraph(DeferredParagraph& paragraph, model::PageBlock& block, const RenderContext& context) {
  // Footnotes, the one thing a block's HTML reads of the blocks before it, are in no
  // deferred paragraph: its numbers are its own.
  RenderState own;
  write_block_text_and_html(paragraph.events, context, own, paragraph.warnings, block);
}

void render_page_html(RenderedPage& page, std::span<const Event> events, std::uint32_t start_line,
                      std::uint32_t end_line, const RenderContext& context, RenderState& state) {
  if (events.empty()) {
    state.pending_id.reset();
    return;
  }
  const Event& first = events.front();
  if (first.starts(Tag::html_block) && handle_directive_comment(events, start_line, state)) return;
  if (first.starts(Tag::metadata_block)) {
    std::string yaml;
    for (const auto& e : events)
      if (e.kind == EventKind::text) yaml.append(e.text);
    page.front_matter = markdown::parse_front_matter(yaml);
    state.pending_id.reset();
    return;
  }
  std::optional<std::string> own_inline_id =
      events.size() > 1 && state.may_hold_inline_ids ? inline_id(events) : std::nullopt;
  // Rendered in its place: a page block is large, and moving it in cost more than
  // writing most of them. A rendering for the other facts keeps few blocks: the rest
  // are written into one slot, which stays in the cache, instead of a new block each.
  thread_local model::PageBlock slot;
  model::PageBlock& block = context.html ? page.blocks.emplace_back() : (slot = model::PageBlock());
  ++state.blocks_made;
  block.start_line = start_line;
  block.end_line = end_line;
  dispatch_block(page, events, context, state, block);
  std::optional<std::string> pending = std::move(state.pending_id);
  state.pending_id.reset();
  if (pending) {
    block.id = std::move(pending);
  } else if (own_inline_id) {
    block.id = std::move(own_inline_id);
  } else if (block.plugin) {
    block.id = fence_own_id(block.plugin->source);
  }
  if (!context.html && kept_for_facts(block)) page.blocks.push_back(std::move(block));
}

bool kept_for_facts(const model::PageBlock& block) {
  return block.plugin || block.checksum || block.kind == model::BlockKind::video;
}

}  // namespace zenip::render
