#include "server/http/part_room.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/http/diagram_room.hpp"

namespace zenip::server::http {
namespace {

// The page's column at its widest and its text as laid out there, read off Chromium's
// layout of real guides: 16 px text in lines of 25.6 px, about 99 letters a line, a
// margin of 16 px between two blocks; code in lines of 20.3 px inside its box's
// padding; a table's row of one line 44 px; a heading's line as tall as its level makes it.
constexpr double column = 780;
constexpr double letters_a_line = 99;
constexpr double line = 25.6;
constexpr double margin = 16;
constexpr double code_line = 20.3;
constexpr double code_box = 51.5;
constexpr double table_row = 44;
constexpr double quote_padding = 50;
constexpr double quote_narrower = 0.92;
constexpr double list_indent_letters = 4;
constexpr double picture_caption = 38.6;
constexpr double picture_unknown = 300;
constexpr double rule = 32;
// A box of the book's own HTML about blocks (a note's <div>): its padding and margins.
constexpr double own_box = 64;
constexpr double other_block = 200;
// A diagram's block: its drawing in its frame, its title and its editing steps under it,
// and its margins; the column's padding about the drawing (app.css, diagrams.ts).
constexpr double diagram_under = 100;
constexpr double diagram_padding = 34;
constexpr double diagram_unreckoned = 64;

// The letters of a stretch of HTML as the browser shows them: its tags left out, an
// entity one letter, a run of white space one.
std::size_t letters(std::string_view html) {
  std::size_t count = 0;
  bool space = true;
  for (std::size_t at = 0; at < html.size(); ++at) {
    const char c = html[at];
    if (c == '<') {
      const auto close = html.find('>', at);
      if (close == std::string_view::npos) break;
      at = close;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      if (!space) ++count;
      space = true;
      continue;
    }
    space = false;
    if (c == '&') {
      const auto end = html.find(';', at);
      if (end != std::string_view::npos && end - at < 10) at = end;
      ++count;
      continue;
    }
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

double text_lines(std::size_t count, double per_line) {
  return count == 0 ? 0 : std::ceil(static_cast<double>(count) / per_line);
}

// The stretches between each opening of `tag` and the next (or the end).
template <typename Each>
void each_opening(std::string_view html, std::string_view tag, Each&& each) {
  for (std::size_t at = html.find(tag); at != std::string_view::npos;) {
    const std::size_t next = html.find(tag, at + tag.size());
    each(html.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    at = next;
  }
}

// Code boxes: each <pre>'s lines in its box; the rest text in paragraphs.
struct Split {
  double code = 0;
  std::size_t text = 0;
};

Split split_code(std::string_view html) {
  Split split;
  std::size_t at = 0;
  for (std::size_t pre = html.find("<pre"); pre != std::string_view::npos; pre = html.find("<pre", at)) {
    split.text += letters(html.substr(at, pre - at));
    const std::size_t end = html.find("</pre>", pre);
    // Its lines: the line feeds of its code, and the letters after the last if any.
    const std::string_view box = html.substr(pre, end == std::string_view::npos ? std::string_view::npos : end - pre);
    const std::string_view code = box.substr(0, box.find("</code>"));
    const auto feeds = static_cast<double>(std::count(code.begin(), code.end(), '\n'));
    const std::size_t last_feed = code.rfind('\n');
    const bool open_line = letters(last_feed == std::string_view::npos ? code : code.substr(last_feed + 1)) > 0;
    split.code += code_box + code_line * (feeds + (open_line ? 1 : 0));
    if (end == std::string_view::npos) return split;
    at = end + 6;
  }
  split.text += letters(html.substr(std::min(at, html.size())));
  return split;
}

double paragraphs(std::size_t count) { return count == 0 ? 0 : margin + line * text_lines(count, letters_a_line); }

double heading(std::string_view html) {
  int level = 2;
  if (html.size() > 2 && html[0] == '<' && html[1] == 'h' && html[2] >= '1' && html[2] <= '6') level = html[2] - '0';
  // Each level's line and the margins about it; its letters wider than the text's.
  const double tall = level <= 2 ? 58.1 : level == 3 ? 48.7 : 44;
  const double wider = level <= 2 ? 1.5 : level == 3 ? 1.25 : 1.1;
  const double more = text_lines(letters(html), letters_a_line / wider) - 1;
  return tall + std::max(0.0, more) * line * wider;
}

double list(std::string_view html) {
  double lines = 0;
  each_opening(html, "<li", [&](std::string_view item) {
    lines += std::max(1.0, text_lines(letters(item), letters_a_line - list_indent_letters));
  });
  return margin + line * std::max(1.0, lines);
}

double table(std::string_view html) {
  double height = margin;
  // A row of many letters wraps in its cells, which share the column.
  each_opening(html, "<tr", [&](std::string_view row) {
    height += table_row + line * std::max(0.0, text_lines(letters(row) * 5 / 4, letters_a_line) - 1);
  });
  return height;
}

double pictures(std::string_view html,
                const std::function<std::optional<zenip::PictureSize>(std::string_view)>& picture_size) {
  double height = 0;
  each_opening(html, "<img", [&](std::string_view tag) {
    tag = tag.substr(0, tag.find('>'));
    // A size the tag names, else its file's for a picture of the book's own.
    const auto named = [&](std::string_view name) -> std::uint32_t {
      const auto at = tag.find(name);
      if (at == std::string_view::npos) return 0;
      std::uint32_t value = 0;
      for (std::size_t i = at + name.size(); i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint32_t>(tag[i] - '0');
      return value;
    };
    std::optional<zenip::PictureSize> size;
    const std::uint32_t wide = named(" width=\"");
    const std::uint32_t tall = named(" height=\"");
    const auto src = tag.find(" src=\"");
    if (wide > 0 && tall > 0) {
      size = zenip::PictureSize{wide, tall};
    } else if (wide == 0 && tall == 0 && src != std::string_view::npos && picture_size) {
      const auto from = src + 6;
      const auto address = tag.substr(from, tag.find('"', from) - from);
      if (address.starts_with("/api/file/")) size = picture_size(address);
    }
    if (!size || size->width == 0) {
      height += picture_unknown;
      return;
    }
    height += picture_caption + size->height * std::min(1.0, column / size->width);
  });
  return height;
}

double diagram_height(const model::DiagramEntry* diagram) {
  const auto room = diagram ? diagram_room(*diagram) : std::nullopt;
  if (!room) return diagram_unreckoned + diagram_under;
  // Drawn at its natural width where the column holds it, else shrunk to the column, or
  // at the width it scrolls at where it would be shrunk too far (diagram_room.hpp).
  const double width = drawn_width(*room, column - diagram_padding);
  return room->height * width / room->width + room->frame + diagram_under;
}

}  // namespace

int block_room(const model::PageBlock& block, const model::DiagramEntry* diagram,
               const std::function<std::optional<zenip::PictureSize>(std::string_view address)>& picture_size) {
  using Kind = model::BlockKind;
  const std::string_view html = block.html;
  double height = 0;
  if (block.diagram)
    height = diagram_height(diagram);
  else {
    switch (block.kind) {
      case Kind::heading:
        height = heading(html);
        break;
      case Kind::paragraph:
      case Kind::footnote:
        height = paragraphs(letters(html));
        break;
      case Kind::list:
        height = list(html);
        break;
      case Kind::table:
        height = table(html);
        break;
      case Kind::quote:
        height = quote_padding + margin + line * text_lines(letters(html), letters_a_line * quote_narrower);
        break;
      case Kind::rule:
        height = rule;
        break;
      case Kind::image:
        height = pictures(html, picture_size);
        break;
      case Kind::code:
      case Kind::html: {
        const Split split = split_code(html);
        height = split.code + paragraphs(split.text) +
                 (html.find("<img") != std::string_view::npos ? pictures(html, picture_size) : 0);
        if (block.kind == Kind::html && html.starts_with("<div")) height += own_box;
        break;
      }
      default:
        height = other_block;
        break;
    }
  }
  return static_cast<int>(std::lround(height));
}

}  // namespace zenip::server::http
