#include "server/http/first_page.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/fnv.hpp"
#include "core/env.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "render/code_colours.hpp"
#include "render/html_writer.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/http/diagram_room.hpp"
#include "server/http/first_page_html.hpp"
#include "server/http/first_page_nav.hpp"
#include "server/http/focus_switch.hpp"
#include "server/http/part_room.hpp"
#include "server/http/top_bar_badges.hpp"
#include "server/http/router.hpp"
#include "server/questions_feature/open_questions.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "settings/settings.hpp"

namespace zenip::server::http {

namespace {

void put_text(std::string& out, std::string_view text) { render::append_escaped(out, text); }

void put_attribute(std::string& out, std::string_view name, std::string_view value) { render::append_attribute(out, name, value); }

// Whether an address in a `src` leads away from the pages' own host: one that starts
// with "//" or names a scheme other than data: and blob:.
bool leaves_this_host(std::string_view address) {
  if (address.starts_with("//")) return true;
  std::size_t at = 0;
  while (at < address.size() && (std::isalnum(static_cast<unsigned char>(address[at])) != 0 || address[at] == '+' ||
                                 address[at] == '-' || address[at] == '.')) {
    ++at;
  }
  if (at == 0 || at >= address.size() || address[at] != ':') return false;
  const std::string_view scheme = address.substr(0, at);
  return scheme != "data" && scheme != "blob";
}

// Whether the HTML holds anything the browser would fetch from another host, or that
// the pages' picture guard rewrites (styles, links, source sets, posters, SVG images,
// frames and players) unless the reader lets pictures of other hosts load: such a block
// is drawn as it stands by the pages then, and here too; else it is not drawn before the
// pages' script has put its placeholders in.
// Frames and players are left to the pages whatever the setting: drawn here, each would
// load again once the pages draw the page.
bool needs_the_pages(std::string_view html, bool other_hosts_load) {
  const std::string text = text::ascii_lowered(html);
  for (std::string_view marker : {"<iframe", "<object", "<embed", "<video", "<audio"}) {
    if (text.find(marker) != std::string::npos) return true;
  }
  if (other_hosts_load) return false;
  for (std::string_view marker : {"url(", "@import", "<style", "<link", "srcset", "poster", "<image", "<feimage", "<picture",
                                  "type=\"image\""}) {
    if (text.find(marker) != std::string::npos) return true;
  }
  for (std::size_t at = text.find("src="); at != std::string::npos; at = text.find("src=", at + 4)) {
    std::string_view rest = std::string_view(text).substr(at + 4);
    if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())) != 0) rest.remove_prefix(1);
    if (leaves_this_host(rest)) return true;
  }
  return false;
}

std::string kind_name(model::BlockKind kind) {
  const json::value written = record::to_value(kind);
  return written.is_string() ? std::string(written.as_string()) : std::string("paragraph");
}

// As the pages name a diagram file's figure: its path lower-cased, every run of other
// characters than letters and digits one "-", none at either end.
std::string figure_slug(std::string_view id) {
  std::string out;
  bool dash = false;
  for (unsigned char c : id) {
    if (std::isalnum(c) != 0 && c < 0x80) {
      if (dash && !out.empty()) out += '-';
      dash = false;
      out += text::ascii_lower(static_cast<char>(c));
    } else {
      dash = true;
    }
  }
  return out;
}

// A property's value as the pages write it: a list joined with ", ", text as it is,
// numbers and truth values as written, anything else as JSON.
std::string property_text(const json::value& value) {
  if (value.is_array()) {
    std::string out;
    for (const auto& item : value.as_array()) {
      if (!out.empty()) out += ", ";
      out += property_text(item);
    }
    return out;
  }
  if (value.is_null()) return "";
  if (value.is_string()) return std::string(value.as_string());
  return boost::json::serialize(value);
}

void put_properties(std::string& out, const model::PageView& page) {
  const auto& properties = page.entry.properties;
  if (page.entry.id.starts_with("archive/") && properties.empty()) return;
  out += "<dl class=\"page-properties\"";
  put_attribute(out, "data-empty", properties.empty() ? "true" : "false");
  out += '>';
  for (const auto& property : properties) {
    const std::string text = property_text(record::to_value(property.value));
    out += "<div class=\"property\"";
    put_attribute(out, "data-name", property.name);
    out += "><dt>";
    put_text(out, property.name);
    out += "</dt><dd";
    put_attribute(out, "data-value", text);
    out += '>';
    put_text(out, text);
    out += "</dd><button type=\"button\" class=\"ui-button ui-quiet property-remove\"";
    put_attribute(out, "title", "Remove " + property.name);
    put_attribute(out, "aria-label", "Remove " + property.name);
    out += "></button></div>";
  }
  out += "<div class=\"property-adder\"><button type=\"button\" class=\"ui-button ui-quiet property-add\">Add property</button></div></dl>";
}

void put_progress(std::string& out, const model::PageView& page) {
  const auto& progress = page.entry.progress;
  if (!progress || progress->total == 0) return;
  const std::string done = std::to_string(progress->done);
  const std::string total = std::to_string(progress->total);
  out += "<div class=\"page-progress\"><progress max=\"" + total + "\" value=\"" + done + "\"></progress><span>" + done +
         " of " + total + " tasks done</span></div>";
}

// The page's own menu, as the pages draw it for a page of the book or one that shows an
// outside file; its steps work once the pages' script has drawn the page anew.
void put_page_menu(std::string& out, const model::PageView& page) {
  out += "<div class=\"page-menu\" role=\"toolbar\" aria-label=\"Page\"><button type=\"button\" class=\"ui-button page-edit\">Edit</button>";
  const auto step = [&](std::string_view label) {
    out += "<button type=\"button\" class=\"ui-button page-step\"";
    put_attribute(out, "data-step", label);
    out += '>';
    put_text(out, label);
    out += "</button>";
  };
  if (page.entry.file_label) {
    out += "<span class=\"linked-file\" title=\"The file this page shows\">";
    put_text(out, *page.entry.file_label);
    out += "</span>";
    step("Reveal");
    step("Unlink");
  } else {
    step("Apply template…");
    step("Move…");
    step("Archive");
  }
  out += "</div>";
}

// How long the first page waits for its code's colours, all blocks together: what is
// not coloured by then is coloured by the pages, as it was before the server coloured
// any (and by the server for the page drawn next).
constexpr std::chrono::milliseconds colouring_time{60};

// The text of HTML as the server's writer escapes it (`&amp;` `&lt;` `&gt;` `&quot;`);
// nothing for any other reference.
std::optional<std::string> unescaped(std::string_view html) {
  constexpr std::pair<std::string_view, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string text;
  text.reserve(html.size());
  for (std::size_t at = 0; at < html.size();) {
    if (html[at] != '&') {
      text += html[at++];
      continue;
    }
    const auto found = std::ranges::find_if(entities, [&](const auto& entity) { return html.substr(at).starts_with(entity.first); });
    if (found == std::end(entities)) return std::nullopt;
    text += found->second;
    at += found->first.size();
  }
  return text;
}

// A class attribute's value as the server writes it; nothing for any other.
std::optional<std::string> class_value(std::string_view tag) {
  const std::size_t named = tag.find(" class=\"");
  if (named == std::string_view::npos) return std::string();
  const std::size_t end = tag.find('"', named + 8);
  if (end == std::string_view::npos) return std::nullopt;
  return unescaped(tag.substr(named + 8, end - named - 8));
}

// `<code class="…">text</code>` coloured as the pages colour it, when the colourer is
// ready and answers in time; else as it stands.
void put_code(std::string& out, std::string_view pre_tag, std::string_view inside, js::Clock::time_point until) {
  constexpr std::string_view open = "<code class=\"";
  constexpr std::string_view close = "</code>";
  const std::size_t class_end = inside.starts_with(open) ? inside.find("\">", open.size()) : std::string_view::npos;
  if (class_end != std::string_view::npos && inside.ends_with(close)) {
    const std::string_view code_tag = inside.substr(0, class_end + 1);
    const std::string_view body = inside.substr(class_end + 2, inside.size() - class_end - 2 - close.size());
    const auto code_class = class_value(code_tag);
    const auto pre_class = class_value(pre_tag);
    const auto text = unescaped(body);
    if (code_class && pre_class && text && body.find('<') == std::string_view::npos) {
      if (auto coloured = render::process_code_colourer().colour(*code_class, *pre_class, *text, until)) {
        out += "<code";
        put_attribute(out, "class", coloured->class_name);
        out += " data-highlighted=\"yes\">";
        out += coloured->html;
        out += close;
        return;
      }
    }
  }
  out += inside;
}

// A block's HTML with its code dressed as the pages dress it before it is drawn (the
// look of a code block and its copy button, and its colours), so that it takes the
// room it keeps and the pages' drawing of it changes nothing.
void put_dressed_code(std::string& out, std::string_view html, js::Clock::time_point until) {
  constexpr std::string_view open = "<pre";
  constexpr std::string_view close = "</pre>";
  for (std::size_t at = 0;;) {
    const std::size_t pre = html.find(open, at);
    const std::size_t tag_end = pre == std::string_view::npos ? pre : html.find('>', pre);
    const std::size_t end = tag_end == std::string_view::npos ? tag_end : html.find(close, tag_end);
    const bool named = pre != std::string_view::npos && pre + open.size() < html.size() &&
                       (html[pre + open.size()] == '>' || html[pre + open.size()] == ' ');
    if (end == std::string_view::npos || !named) {
      out += html.substr(at);
      return;
    }
    const std::string_view tag = html.substr(pre, tag_end + 1 - pre);
    const std::string_view inside = html.substr(tag_end + 1, end - tag_end - 1);
    out += html.substr(at, pre - at);
    if (!inside.starts_with("<code")) {
      out += html.substr(pre, end + close.size() - pre);
    } else {
      const std::size_t named_class = tag.find(" class=\"");
      if (named_class == std::string_view::npos) {
        out += "<pre class=\"code-block\"";
        out += tag.substr(open.size());
      } else {
        out += tag.substr(0, named_class + 8);
        out += "code-block ";
        out += tag.substr(named_class + 8);
      }
      const std::string dressed_tag = out.substr(out.rfind("<pre"));
      put_code(out, dressed_tag, inside, until);
      out += "<button type=\"button\" class=\"ui-button copy-code\" aria-label=\"Copy the code\">Copy</button></pre>";
    }
    at = end + close.size();
  }
}

// Text as the pages' encodeURIComponent writes it.
void put_uri_component(std::string& out, std::string_view part) {
  constexpr std::string_view kept = "-_.!~*'()";
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if ((std::isalnum(byte) != 0 && byte < 0x80) || kept.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += "0123456789ABCDEF"[byte >> 4U];
      out += "0123456789ABCDEF"[byte & 0x0FU];
    }
  }
}

// A picture block's HTML with each picture of the book's own at the address the pages
// give it (web/src/views/page.ts, versionPictures): its file's checksum added, so that
// the picture loaded for this HTML is the very one the pages' drawing of the page shows,
// not fetched a second time and drawn anew once the pages take the page over. A source
// written otherwise than in double quotes is left as it is. A picture that names no size
// is given its file's (`sizes`), where that is known and the page does not carry it
// already (picture_sizes.hpp): the browser keeps its room from the first frame.
std::string versioned_pictures(std::string_view html, std::string_view checksum, const PictureSizeLookup& sizes) {
  const std::string sized = sizes ? sized_pictures(html, sizes) : std::string(html);
  std::string out;
  out.reserve(sized.size() + 64);
  std::size_t at = 0;
  for (const OwnPictureTag& found : own_picture_tags(sized)) {
    const std::string_view address = std::string_view(sized).substr(found.source, found.source_end - found.source);
    out.append(sized, at, found.source_end - at);
    out += address.find('?') == std::string_view::npos ? "?v=" : "&amp;v=";
    put_uri_component(out, checksum);
    at = found.source_end;
  }
  out.append(sized, at);
  return out;
}

bool put_block(std::string& out, const model::PageBlock& block, const std::map<std::string_view, const model::DiagramEntry*>& diagrams,
               js::Clock::time_point until, const PictureSizeLookup& sizes) {
  out += "<div";
  put_attribute(out, "class", "block block-" + kind_name(block.kind));
  put_attribute(out, "data-block", block.key);
  if (block.id) put_attribute(out, "data-block-id", *block.id);
  if (block.diagram) {
    const auto found = diagrams.find(*block.diagram);
    if (found == diagrams.end()) {
      out += "></div>";
      return true;
    }
    const model::DiagramEntry& diagram = *found->second;
    const std::string figure = "figure-" + figure_slug(diagram.id);
    const std::string id = diagram.format == "mermaid" ? "diagram-" + diagram.id : figure;
    put_attribute(out, "id", id);
    out += '>';
    if (diagram.path && id != figure) {
      out += "<span class=\"figure-mark\"";
      put_attribute(out, "id", figure);
      out += "></span>";
    }
    // Room as the pages keep it until the diagram is drawn: as its outline tells, in a
    // browser that never drew it; web/index.html gives it the height this browser last
    // drew it at instead.
    out += "<div class=\"diagram\"";
    put_attribute(out, "data-format", diagram.format);
    out += " data-state=\"served\"";
    put_attribute(out, "data-height-key", diagram_height_key(diagram.source));
    out += " style=\"min-height: 4rem\">";
    // The room as tall as the drawing will stand: its natural size, shrunk with the
    // column as the pages shrink the drawing (the same width as diagrams.ts writes it),
    // under its frame's rows.
    if (const auto room = diagram_room(diagram)) {
      const auto px = [](int value) { return std::to_string(value) + "px"; };
      out += "<div class=\"diagram-room\" style=\"box-sizing: content-box; width: max(min(100% - 34px, " + px(room->width) +
             "), clamp(0px, (" + px(room->least_width) + " - (100% - 34px)) * 1000, " + px(room->scroll_width) +
             ")); aspect-ratio: " + std::to_string(room->width) + " / " +
             std::to_string(room->height) + "; padding-top: " + px(room->frame) + "\"></div>";
    }
    out += "</div><div class=\"diagram-title\">";
    put_text(out, diagram.title);
    out += "</div>";
    // A Mermaid diagram's editing steps stand under it.
    if (diagram.format == "mermaid") {
      out += "<button type=\"button\" class=\"ui-button diagram-edit\"";
      put_attribute(out, "data-diagram", diagram.id);
      out += ">Edit diagram</button><button type=\"button\" class=\"ui-button diagram-rename\" aria-pressed=\"false\"";
      put_attribute(out, "data-diagram", diagram.id);
      out += ">Rename a node</button><span class=\"diagram-rename-status\" role=\"status\"></span>";
    }
    out += "</div>";
    return true;
  }
  if (block.plugin && block.plugin->plugin == "progress") put_attribute(out, "data-progress", block.text);
  out += '>';
  if (block.kind == model::BlockKind::image && block.checksum) put_dressed_code(out, versioned_pictures(block.html, *block.checksum, sizes), until);
  else put_dressed_code(out, block.html, until);
  out += "</div>";
  return true;
}

// A run of the page's own HTML as the pages draw it (web/src/views/html_runs.ts): its
// blocks' HTML joined in its first block's node, each other block's node in its place;
// the HTML of its own as it came, only the blocks in it dressed.
void put_run(std::string& out, const std::vector<model::PageBlock>& blocks, const HtmlRun& run,
             const std::map<std::string_view, const model::DiagramEntry*>& diagrams, js::Clock::time_point until,
             const PictureSizeLookup& sizes) {
  const auto& first = blocks[run.first];
  out += "<div";
  put_attribute(out, "class", "block block-" + kind_name(first.kind) + " block-html-run");
  put_attribute(out, "data-block", first.key);
  if (first.id) put_attribute(out, "data-block-id", *first.id);
  out += '>';
  for (std::size_t i = run.first; i <= run.last; ++i) {
    if (blocks[i].kind == model::BlockKind::html) out += blocks[i].html;
    else put_block(out, blocks[i], diagrams, until, sizes);
  }
  out += "</div>";
}

// The run that starts at block `i`, if one does.
const HtmlRun* run_at(const std::vector<HtmlRun>& runs, std::size_t i) {
  const auto found = std::find_if(runs.begin(), runs.end(), [&](const HtmlRun& run) { return run.first == i; });
  return found == runs.end() ? nullptr : &*found;
}

bool inside_a_run(const std::vector<HtmlRun>& runs, std::size_t i) {
  return std::any_of(runs.begin(), runs.end(), [&](const HtmlRun& run) { return i > run.first && i <= run.last; });
}

// Where the blocks the first frame has no need of begin, and the parts they stand in:
// the browser lays out only what stands near the view of a part drawn
// `content-visibility: auto` (app.css, `.served-rest`), so a long page's first layout,
// the most of its first frame, holds what a tall window shows and no more; each later
// part is laid out once it comes near, in the same frame when the window shows it at
// once. A reload back to a place half way down lays out the parts about the place (the
// first blocks under the title standing aside too, in a part of their own), not the whole
// page. A part's first text keeps no margin above it, so a cut is made only between two
// paragraphs, whose margins are alike: one margin between them, as where the blocks stand
// together. Weighed as the blocks' HTML, a block's own spacing and a diagram's or table's
// room: the first blocks enough for about 2,400 pixels of a wide window, each later part
// about half that; none when the page holds no more.
constexpr std::size_t weight_before_parts = 12000;
constexpr std::size_t weight_of_a_part = 6000;

bool is_paragraph_block(const model::PageBlock& block) {
  return block.kind == model::BlockKind::paragraph && !block.diagram &&
         (block.html.starts_with("<p>") || block.html.starts_with("<p "));
}

std::size_t block_weight(const model::PageBlock& block) {
  const bool roomy = block.diagram || block.kind == model::BlockKind::table;
  return block.html.size() + 400 + (roomy ? 1500 : 0);
}

// A later part: its first block, and its room until it is laid out, as tall as its blocks
// will stand in the widest column (part_room.hpp).
struct LaterPart {
  std::size_t first;
  std::size_t room;
};

// How a page stands in parts: the later parts in order, and the room of the first blocks
// from `lead_from` on (the blocks under the title), which stand in a part of their own
// when there are later ones (`served-first`): laid out as any text, unless the reader's
// place lies in a later part, which is then all a reload lays out.
struct PageParts {
  std::size_t lead_room = 0;
  std::vector<LaterPart> later;
};

PageParts page_parts(const std::vector<model::PageBlock>& blocks, const std::vector<HtmlRun>& runs, std::size_t lead_from,
                     const std::map<std::string_view, const model::DiagramEntry*>& diagrams, const PictureSizeLookup& sizes) {
  PageParts parts;
  std::size_t weight = 0;
  std::size_t room = 0;
  std::size_t lead_room = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const std::size_t mark = parts.later.empty() ? weight_before_parts : weight_of_a_part;
    // No cut inside a run of the page's own HTML: its blocks stand inside its first.
    if (weight >= mark && i > 0 && is_paragraph_block(blocks[i - 1]) && is_paragraph_block(blocks[i]) && !inside_a_run(runs, i)) {
      if (parts.later.empty()) parts.lead_room = lead_room;
      else parts.later.back().room = room;
      parts.later.push_back({i, 0});
      weight = 0;
      room = 0;
    }
    weight += block_weight(blocks[i]);
    // The blocks of a run stand in its first block's node: each is reckoned as it is.
    const auto diagram = blocks[i].diagram ? diagrams.find(*blocks[i].diagram) : diagrams.end();
    // A picture's size is the one its tag is given (put_block), where it is given one.
    const bool sized = blocks[i].kind == model::BlockKind::image && blocks[i].checksum;
    const auto each = static_cast<std::size_t>(
        block_room(blocks[i], diagram == diagrams.end() ? nullptr : diagram->second, sized ? sizes : PictureSizeLookup{}));
    room += each;
    if (parts.later.empty() && i >= lead_from) lead_room += each;
  }
  if (!parts.later.empty()) parts.later.back().room = room;
  return parts;
}

// Where the pages find the page's title, the first node's own <h1> (the properties go
// under it): in the first block, in none, or unsure where the first block is the page's
// own HTML that may hold an <h1> deeper in, which the pages alone tell apart.
enum class Title { none, first_block, unsure };
Title title_of(const model::PageView& page, const std::vector<HtmlRun>& runs) {
  if (page.blocks.empty()) return Title::none;
  const auto& first = page.blocks.front();
  const bool holds = first.html.find("<h1") != std::string::npos;
  if (first.kind != model::BlockKind::html) return holds ? Title::first_block : Title::none;
  if (!holds) return Title::none;
  return run_at(runs, 0) == nullptr && first.html.starts_with("<h1") ? Title::first_block : Title::unsure;
}

// Whether the pages' script alone can draw this page as it stands.
bool drawn_by_the_pages(const model::PageView& page, const std::vector<HtmlRun>& runs, bool other_hosts_load) {
  if (!page.exists || !page.pulls.empty() || page.entry.id.starts_with("archive/")) return true;
  if (title_of(page, runs) == Title::unsure) return true;
  for (const auto& run : runs) {
    if (!run_stands_on_its_own(page.blocks, run)) return true;
  }
  for (std::size_t i = 0; i < page.blocks.size(); ++i) {
    const auto& block = page.blocks[i];
    if (block.plugin && block.plugin->plugin != "progress") return true;
    if (block.kind == model::BlockKind::audio || block.kind == model::BlockKind::video) return true;
    if (block.kind == model::BlockKind::html && run_at(runs, i) == nullptr && !inside_a_run(runs, i) && !stands_on_its_own(block.html)) {
      return true;
    }
    if (needs_the_pages(block.html, other_hosts_load)) return true;
  }
  return false;
}

void put_session_head(std::string& out, const model::Session& session) {
  out += "<div class=\"session-head\" id=\"session-head\"";
  put_attribute(out, "data-session", session.id);
  out += " data-served=\"\">";
  if (session.brief && !session.brief->empty()) {
    out += "<p class=\"session-brief\">";
    put_text(out, *session.brief);
    out += "</p>";
  }
  out += "<div class=\"session-steps\">";
  for (const auto& [label, name] : {std::pair<std::string_view, std::string_view>{"Brief…", "brief"},
                                    {"Title…", "title"},
                                    {"Start an agent…", "start-agent"},
                                    {"Close session", "close"}}) {
    out += "<button type=\"button\" class=\"ui-button ui-quiet session-step\"";
    put_attribute(out, "data-step", name);
    out += '>';
    put_text(out, label);
    out += "</button>";
  }
  out += "</div></div>";
}

}  // namespace

// A page's id in an address, each part of its path as the pages' encodeURIComponent
// writes it, so the pager's links are the very ones the pages draw.
std::string page_address(std::string_view document, std::string_view page) {
  const auto encode = [](std::string& out, std::string_view part) { put_uri_component(out, part); };
  std::string out = "/d/";
  encode(out, document);
  out += "/p/";
  for (std::size_t from = 0;;) {
    const auto slash = page.find('/', from);
    encode(out, page.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
    if (slash == std::string_view::npos) break;
    out += '/';
    from = slash + 1;
  }
  return out;
}

namespace {

// The pager at the page's foot, as the pages draw it (web/src/views/book.ts): drawn
// here, the page's end stands on the first frame where it will stay.
void put_pager(std::string& out, std::string_view document, const PageNeighbours& neighbours) {
  out += "<nav class=\"pager\" aria-label=\"Previous and next page\">";
  const auto side = [&](const std::optional<Neighbour>& neighbour, std::string_view name, std::string_view rel, std::string_view label) {
    if (!neighbour) {
      out += "<span></span>";
      return;
    }
    out += "<a";
    put_attribute(out, "class", name);
    put_attribute(out, "rel", rel);
    put_attribute(out, "href", page_address(document, neighbour->id));
    put_attribute(out, "data-page", neighbour->id);
    out += "><small>";
    put_text(out, label);
    out += "</small><span>";
    put_text(out, neighbour->title);
    out += "</span></a>";
  };
  side(neighbours.previous, "pager-previous", "prev", "Previous");
  side(neighbours.next, "pager-next", "next", "Next");
  out += "</nav>";
}

// What names a part's blocks as they stand (a diagram by its source), for the height
// the browser last laid the part out at (kept by the pages, part_heights.ts): a part
// whose text changed is reckoned anew.
std::string part_height_key(const std::vector<model::PageBlock>& blocks, std::size_t from, std::size_t to,
                            const std::map<std::string_view, const model::DiagramEntry*>& diagrams) {
  constexpr std::string_view apart("\0", 1);
  std::uint64_t hash = text::fnv1a64_basis;
  for (std::size_t i = from; i < to && i < blocks.size(); ++i) {
    const auto& block = blocks[i];
    for (std::string_view piece : {std::string_view(block.key), std::string_view(block.html)}) {
      hash = text::fnv1a64_continue(hash, piece);
      hash = text::fnv1a64_continue(hash, apart);
    }
    const auto diagram = block.diagram ? diagrams.find(*block.diagram) : diagrams.end();
    if (diagram != diagrams.end()) hash = text::fnv1a64_continue(hash, diagram->second->source);
  }
  return text::hex16(hash);
}

// The page's contents, as the pages draw them beside the page (web/src/views/toc.ts):
// each heading's link, indented by its level below the page's highest, the first marked
// as the one read (web/index.html marks the one at the reader's place).
void put_contents(std::string& out, const std::vector<model::TocEntry>& entries) {
  out += "<aside class=\"page-toc\" aria-label=\"On this page\">";
  if (!entries.empty()) {
    const auto top = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.level < b.level; })->level;
    out += "<h2 class=\"toc-title\">On this page</h2><ul class=\"toc-list\">";
    bool first = true;
    for (const auto& entry : entries) {
      out += "<li class=\"toc-level-";
      out += std::to_string(std::min(entry.level - top, 3));
      out += "\"><a";
      std::string href = "#";
      put_uri_component(href, entry.id);
      put_attribute(out, "href", href);
      put_attribute(out, "data-heading", entry.id);
      if (first) out += " aria-current=\"true\"";
      first = false;
      out += '>';
      put_text(out, entry.text);
      out += "</a></li>";
    }
    out += "</ul>";
  }
  out += "</aside>";
}

// The folders of a path from its end inwards: "/w/a/src" gives "src", "a", "w".
std::vector<std::string> folders_of(const std::string& path) {
  std::vector<std::string> folders;
  std::string part;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) folders.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) folders.push_back(std::move(part));
  std::reverse(folders.begin(), folders.end());
  return folders;
}

std::string joined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < parts.size(); ++i) {
    if (i > from) out += '/';
    out += parts[i];
  }
  return out;
}

// Each tab's label as the pages write it (tabLabels, web/src/views/tabs.ts): its title,
// and where two tabs share a title, as many parent folders of their paths as tell them
// apart ("Src · a", "Src · b").
std::vector<std::string> tab_labels(const std::vector<model::Document>& documents) {
  std::vector<std::string> labels;
  for (const auto& document : documents) {
    std::vector<std::vector<std::string>> theirs;
    for (const auto& other : documents) {
      if (&other != &document && other.title == document.title) theirs.push_back(folders_of(other.path.string()));
    }
    if (theirs.empty()) {
      labels.push_back(document.title);
      continue;
    }
    const auto mine = folders_of(document.path.string());
    std::optional<std::string> label;
    for (std::size_t depth = 1; depth < mine.size() && !label; ++depth) {
      const std::string parents = joined(mine, 1, depth + 1);
      const bool differs = std::all_of(theirs.begin(), theirs.end(), [&](const auto& other) { return joined(other, 1, depth + 1) != parents; });
      if (!differs) continue;
      std::vector<std::string> outward(mine.begin() + 1, mine.begin() + static_cast<std::ptrdiff_t>(depth + 1));
      std::reverse(outward.begin(), outward.end());
      label = document.title + " · " + joined(outward, 0, outward.size());
    }
    labels.push_back(label.value_or(document.title + " · " + document.path.string()));
  }
  return labels;
}

}  // namespace

PageNeighbours neighbours_of(const model::BookOutline& book, std::string_view page) {
  const auto& pages = book.pages;
  const auto found = std::find_if(pages.begin(), pages.end(), [&](const model::PageEntry& entry) { return entry.id == page; });
  PageNeighbours neighbours;
  if (found == pages.end()) return neighbours;
  if (found != pages.begin()) neighbours.previous = Neighbour{std::prev(found)->id, std::prev(found)->title};
  if (std::next(found) != pages.end()) neighbours.next = Neighbour{std::next(found)->id, std::next(found)->title};
  return neighbours;
}

std::string diagram_height_key(std::string_view source) {
  std::uint32_t hash = 0x811c9dc5U;
  std::size_t units = 0;
  const auto take = [&](std::uint32_t unit) {
    hash ^= unit;
    hash *= 0x01000193U;
    ++units;
  };
  // UTF-8 read into code points, each taken as the one or two UTF-16 units it is.
  for (std::size_t at = 0; at < source.size();) {
    const auto lead = static_cast<unsigned char>(source[at]);
    std::uint32_t point = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      point = lead & 0x07U;
      length = 4;
    } else if (lead >= 0xE0) {
      point = lead & 0x0FU;
      length = 3;
    } else if (lead >= 0xC0) {
      point = lead & 0x1FU;
      length = 2;
    }
    for (std::size_t i = 1; i < length && at + i < source.size(); ++i) {
      point = (point << 6U) | (static_cast<unsigned char>(source[at + i]) & 0x3FU);
    }
    at += length;
    if (point >= 0x10000) {
      point -= 0x10000;
      take(0xD800U + (point >> 10U));
      take(0xDC00U + (point & 0x3FFU));
    } else {
      take(point);
    }
  }
  std::string digits;
  do {
    digits += "0123456789abcdefghijklmnopqrstuvwxyz"[hash % 36];
    hash /= 36;
  } while (hash != 0);
  std::reverse(digits.begin(), digits.end());
  return std::to_string(units) + " " + digits;
}

std::optional<std::string> first_page_markup(const model::Document& document, const std::optional<model::Session>& session,
                                             const model::PageView& page, const std::optional<PageNeighbours>& neighbours,
                                             std::string_view page_list, bool other_hosts_load,
                                             const PictureSizeLookup& picture_sizes) {
  const std::vector<HtmlRun> runs = html_runs(page.blocks);
  if (document.format != "book" || drawn_by_the_pages(page, runs, other_hosts_load)) return std::nullopt;
  std::map<std::string_view, const model::DiagramEntry*> diagrams;
  for (const auto& diagram : page.diagrams) diagrams.emplace(diagram.id, &diagram);
  const js::Clock::time_point colour_until = clock::steady_now() + colouring_time;
  // Each picture's size asked once: its part's room and its tag both need it.
  std::map<std::string, std::optional<PictureSize>, std::less<>> known_sizes;
  const PictureSizeLookup sizes_once = [&](std::string_view address) -> std::optional<PictureSize> {
    const auto known = known_sizes.find(address);
    if (known != known_sizes.end()) return known->second;
    return known_sizes.emplace(std::string(address), picture_sizes ? picture_sizes(address) : std::nullopt).first->second;
  };

  std::string out;
  out.reserve(4096 + page.source.size() * 2);
  if (session && !session->closed) put_session_head(out, *session);
  out += "<div id=\"view\"><div class=\"book-screen\"";
  put_attribute(out, "data-served-document", document.id);
  put_attribute(out, "data-served-page", page.entry.id);
  if (document.reading) put_attribute(out, "data-reading", boost::json::serialize(record::to_value(*document.reading)));
  out += "><div class=\"narrow-bar\"><button type=\"button\" class=\"ui-button narrow-menu-button\" aria-expanded=\"false\" "
         "aria-label=\"The session's and the page's steps\">Menu</button></div>"
         "<div class=\"nav-drawer-head\"><h2 class=\"nav-drawer-title\">Pages</h2><button type=\"button\" "
         "class=\"ui-button ui-quiet nav-close\" aria-label=\"Close the pages\">×</button></div>"
         "<div class=\"nav-slot\">";
  out += page_list;
  out += "</div><main class=\"page-slot\" data-state=\"served\"><article class=\"page\" data-served=\"\"";
  put_attribute(out, "data-page", page.entry.id);
  out += '>';
  put_page_menu(out, page);
  // The properties stand under the page's title, or above the text when it has none.
  const bool titled = title_of(page, runs) == Title::first_block;
  if (!titled) put_properties(out, page);
  put_progress(out, page);
  out += "<div class=\"page-content\">";
  const std::size_t lead_from = titled ? 1 : 0;
  const PageParts parts = page_parts(page.blocks, runs, lead_from, diagrams, sizes_once);
  const bool lead_apart = !parts.later.empty() && lead_from < parts.later.front().first;
  const auto open_part = [&](const char* name, std::size_t room, std::size_t from, std::size_t to) {
    out += "<div class=\"page-content ";
    out += name;
    out += '"';
    put_attribute(out, "data-height-key", part_height_key(page.blocks, from, to, diagrams));
    out += " style=\"contain-intrinsic-size: auto ";
    out += std::to_string(room);
    out += "px\">";
  };
  auto next_part = parts.later.begin();
  for (std::size_t i = 0; i < page.blocks.size(); ++i) {
    if (lead_apart && i == lead_from) open_part("served-first", parts.lead_room, lead_from, parts.later.front().first);
    if (next_part != parts.later.end() && i == next_part->first) {
      if (next_part != parts.later.begin() || lead_apart) out += "</div>";
      const auto after = std::next(next_part);
      open_part("served-rest", next_part->room, i, after == parts.later.end() ? page.blocks.size() : after->first);
      ++next_part;
    }
    if (const HtmlRun* run = run_at(runs, i)) {
      put_run(out, page.blocks, *run, diagrams, colour_until, sizes_once);
      i = run->last;
    } else {
      put_block(out, page.blocks[i], diagrams, colour_until, sizes_once);
    }
    if (i == 0 && titled) put_properties(out, page);
  }
  if (!parts.later.empty()) out += "</div>";
  out += "</div>";
  if (neighbours) put_pager(out, document.id, *neighbours);
  out += "</article></main><div class=\"toc-slot\">";
  put_contents(out, page.toc);
  out += "</div><div class=\"nav-veil\" aria-hidden=\"true\"></div></div></div>";
  return out;
}

TopBarParts top_bar_parts(const model::Document& document, const std::optional<model::Session>& session,
                          const std::vector<model::Document>& session_documents, const model::PageView& page) {
  TopBarParts parts;
  if (session && !session->closed) {
    parts.tabs = "<div class=\"tab-bar\" role=\"tablist\"><span class=\"tab-session\">";
    put_text(parts.tabs, session->title.value_or(session->name));
    parts.tabs += "</span>";
    std::vector<model::Document> shown;
    std::copy_if(session_documents.begin(), session_documents.end(), std::back_inserter(shown), [](const auto& each) { return !each.closed; });
    const auto labels = tab_labels(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      parts.tabs += "<a class=\"tab\" role=\"tab\"";
      std::string href = "/d/";
      put_uri_component(href, shown[i].id);
      put_attribute(parts.tabs, "href", href);
      put_attribute(parts.tabs, "data-document", shown[i].id);
      put_attribute(parts.tabs, "title", shown[i].path.string());
      put_attribute(parts.tabs, "aria-selected", shown[i].id == document.id ? "true" : "false");
      parts.tabs += '>';
      put_text(parts.tabs, labels[i]);
      parts.tabs += "</a>";
    }
    parts.tabs += "</div>";
    parts.every_tab = shown.size() > 1;
  }
  parts.book_buttons =
      "<div class=\"top-book-buttons\"><button type=\"button\" class=\"ui-button nav-button\" aria-controls=\"book-navigation\" "
      "aria-expanded=\"false\" aria-label=\"Pages\" title=\"Pages\"><span class=\"nav-label\">Pages</span></button>"
      "<button type=\"button\" class=\"ui-button contents-button\" aria-controls=\"page-contents\" "
      "aria-expanded=\"false\" aria-label=\"On this page\" title=\"On this page\"";
  if (page.toc.empty()) parts.book_buttons += " hidden=\"\"";
  parts.book_buttons += "><span class=\"contents-label\">On this page</span></button></div>";
  return parts;
}

std::string floating_boxes(const std::optional<model::Session>& session, bool conversations) {
  std::string boxes;
  const auto add = [&](std::string_view name) {
    if (!boxes.empty()) boxes += ' ';
    boxes += name;
  };
  if (session && !session->closed) {
    if (std::ranges::any_of(session->permissions, [](const model::PermissionRequest& request) { return !request.decision; })) add("waiting");
    if (std::ranges::any_of(session->collaborators, [](const model::Collaborator& agent) { return !agent.left_at; })) add("agents");
  }
  if (conversations) add("conversations");
  return boxes;
}

namespace {

// The root's mark of the floating boxes to come, for the style sheet that keeps their
// room (a name of ours, letters and spaces only); none where no box comes.
std::string boxes_mark(std::string_view boxes) {
  if (boxes.empty() || !std::ranges::all_of(boxes, [](char c) { return (c >= 'a' && c <= 'z') || c == ' '; })) return {};
  return " data-boxes=\"" + std::string(boxes) + '"';
}

}  // namespace

std::string floating_boxes_of(ServerState& state, std::string_view document) {
  auto found = find_document_copy(state, document);
  // A diagram document has no margin beside a page for the boxes to stand in.
  if (!found || found->format != "book" || found->closed) return {};
  bool threads = false;
  {
    auto store = state.lock_store();
    threads = std::any_of(store->comments.begin(), store->comments.end(), [&](const model::Comment& thread) { return thread.document_id == found->id; });
  }
  std::optional<model::Session> session;
  if (found->session_id) session = session_by_id(state, *found->session_id);
  return floating_boxes(session, threads);
}

std::string with_boxes(std::string_view index_html, std::string_view boxes) {
  std::string out(index_html);
  const auto root = out.find("<html");
  const auto mark = boxes_mark(boxes);
  if (root != std::string::npos && !mark.empty()) out.insert(root + 5, mark);
  return out;
}

namespace {

// The top bar's parts for `page`, with the boxes that show beside it and their badges'
// words: the boxes are those whose badges the pages draw, a question waiting counted
// with the requests and the conversations' button standing for the threads about this
// page or the whole book.
TopBarParts top_bar_with_badges(ServerState& state, const model::Document& document, const std::optional<model::Session>& session,
                                const std::vector<model::Document>& session_documents, const model::PageView& page, std::size_t open_questions) {
  auto top = top_bar_parts(document, session, session_documents, page);
  const auto words = bar_badge_words(state, document, session, page.entry.id, open_questions);
  for (const auto& [name, word] : {std::pair<std::string_view, const std::string&>{"waiting", words.waiting}, {"agents", words.agents}, {"conversations", words.conversations}}) {
    if (word.empty()) continue;
    if (!top.boxes.empty()) top.boxes += ' ';
    top.boxes += name;
  }
  top.badges = badge_words_json(words);
  top.review = is_review_page(page);
  top.focus_switch = top.review && settings::flag_enabled("focus_views");
  return top;
}

// The document's session and its open documents, in the order the session lists them.
std::pair<std::optional<model::Session>, std::vector<model::Document>> session_of(ServerState& state, const model::Document& document) {
  std::pair<std::optional<model::Session>, std::vector<model::Document>> out;
  if (!document.session_id) return out;
  out.first = session_by_id(state, *document.session_id);
  auto store = state.lock_store();
  for (const auto& each : store->documents) {
    if (each.session_id == document.session_id && !each.closed) out.second.push_back(each);
  }
  return out;
}

std::size_t open_questions_of(ServerState& state, const std::string& document) {
  model::QuestionsOpenParams asked;
  asked.document = document;
  return handle_questions_open(state, asked).size();
}

}  // namespace

std::optional<TopBarParts> home_top_bar_of(ServerState& state, std::string_view document) {
  auto found = find_document_copy(state, document);
  if (!found || found->format != "book" || found->closed) return std::nullopt;
  try {
    const auto book = book::load_book_cached(state.books, found->path, server_book_inputs(state));
    // As a tab opened on the book's address chooses (reading_rules.ts, pageToReopen):
    // the page left, or the nearest of its ancestors the book still lists, else the
    // book's home page.
    std::string key = book->outline.home;
    if (found->reading) {
      std::vector<std::string_view> left{found->reading->page};
      left.insert(left.end(), found->reading->above.begin(), found->reading->above.end());
      for (const auto candidate : left) {
        if (std::ranges::any_of(book->outline.pages, [&](const auto& entry) { return entry.id == candidate; })) {
          key = std::string(candidate);
          break;
        }
      }
    }
    if (key.empty()) return std::nullopt;
    const auto page = get_book_page(state, found->id, key);
    const auto [session, session_documents] = session_of(state, *found);
    return top_bar_with_badges(state, *found, session, session_documents, page, open_questions_of(state, found->id));
  } catch (const Error&) {
    return std::nullopt;  // the pages say what is wrong in their own words
  }
}

std::optional<TopBarParts> page_top_bar_of(ServerState& state, std::string_view document, std::string_view key) {
  if (key.empty() || key.starts_with("archive/")) return std::nullopt;
  auto found = find_document_copy(state, document);
  if (!found || found->format != "book" || found->closed) return std::nullopt;
  try {
    const auto page = get_book_page(state, found->id, std::string(key));
    const auto [session, session_documents] = session_of(state, *found);
    return top_bar_with_badges(state, *found, session, session_documents, page, open_questions_of(state, found->id));
  } catch (const Error&) {
    return std::nullopt;  // the pages say what is wrong in their own words
  }
}

std::optional<FirstPage> first_page_of(ServerState& state, std::string_view document, std::string_view key) {
  if (key.empty() || key.starts_with("archive/")) return std::nullopt;
  auto found = find_document_copy(state, document);
  if (!found || found->format != "book" || found->closed) return std::nullopt;
  PageListFacts facts;
  {
    // The page list's Conversations section says there are none only where the store
    // holds no open thread of the document.
    auto store = state.lock_store();
    facts.no_open_conversations = std::none_of(store->comments.begin(), store->comments.end(), [&](const model::Comment& thread) {
      return thread.document_id == found->id && thread.status == model::CommentStatus::open;
    });
  }
  // The session's documents as the list of the sessions gives them, for its tabs.
  const auto [session, session_documents] = session_of(state, *found);
  try {
    const auto page = get_book_page(state, found->id, std::string(key));
    // The book the page was just read from: a hit of the books' cache.
    const auto book = book::load_book_cached(state.books, found->path, server_page_inputs(state, found->id, std::string(key)));
    const auto open_questions = open_questions_of(state, found->id);
    facts.no_open_questions = open_questions == 0;
    const std::string list = page_list_markup(book->outline, found->id, page.entry.id, !found->favorites.empty(), facts);
    // As the pages read the setting: none is "load".
    const auto config = settings::load_config_or_default();
    const bool other_hosts_load = !config.privacy || !config.privacy->external_images || *config.privacy->external_images == "load";
    // The page's pictures carry their files' sizes already (get_book_page).
    auto view = first_page_markup(*found, session, page, neighbours_of(book->outline, page.entry.id), list, other_hosts_load);
    if (!view) return std::nullopt;
    return FirstPage{std::move(*view), top_bar_with_badges(state, *found, session, session_documents, page, open_questions)};
  } catch (const Error&) {
    return std::nullopt;  // the pages say what is wrong in their own words
  }
}

namespace {

// The pages' script, asked for in the head, is loaded and compiled while the text waits
// for its first frame: on a machine of few cores that is most of the wait. With the
// text in the HTML the script may come a frame later: its tag and the preloads of its
// parts leave the head, and a loader after the text asks for it once the first frame
// has reached the screen (window.zenipPainted, index.html: its compiling, asked for as
// that frame was laid out, shared the cores with the drawing of its tiles; a hidden tab
// draws no frames: a timer asks for it then), its parts beside it (asked for only once
// the script had come and named them, they cost a round of requests more before the
// pages start). It runs once the page's channel, opened with the first frame, has
// greeted (window.zenipGreeted), or a second after: what the pages ask for at start is
// then answered once the server follows the changes for them, and none is missed.
// HTML without the tag is left as it is.
// `library`: a module the page will import, asked for with it.
std::string script_after_first_frame(std::string html, std::string_view library) {
  constexpr std::string_view open = "<script type=\"module\" crossorigin src=\"";
  constexpr std::string_view close = "\"></script>";
  const auto tag = html.find(open);
  const auto tag_end = tag == std::string::npos ? tag : html.find(close, tag + open.size());
  const auto body_end = html.rfind("</body>");
  if (tag_end == std::string::npos || body_end == std::string::npos || body_end < tag_end) return html;
  const std::string source = html.substr(tag + open.size(), tag_end - tag - open.size());
  if (source.find_first_of("\"'<>\\") != std::string::npos) return html;
  std::string out = html.substr(0, tag);
  std::string_view rest = std::string_view(html).substr(tag_end + close.size(), body_end - tag_end - close.size());
  constexpr std::string_view preload = "<link rel=\"modulepreload\"";
  constexpr std::string_view named = " href=\"";
  std::vector<std::string_view> parts;
  for (auto at = rest.find(preload); at != std::string_view::npos; at = rest.find(preload)) {
    const auto end = rest.find('>', at);
    if (end == std::string_view::npos) break;
    const std::string_view tag = rest.substr(at, end - at);
    const auto href = tag.find(named);
    const auto href_end = href == std::string_view::npos ? href : tag.find('"', href + named.size());
    if (href_end != std::string_view::npos) {
      const std::string_view part = tag.substr(href + named.size(), href_end - href - named.size());
      if (!part.empty() && part.find_first_of("\"'<>\\") == std::string_view::npos) parts.push_back(part);
    }
    out += rest.substr(0, at);
    rest.remove_prefix(end + 1);
  }
  out += rest;
  out += "<script>\n      (() => {\n        let asked = false;\n        const ask = () => {\n          if (asked) return;\n"
         "          asked = true;\n";
  if (!parts.empty()) {
    out += "          for (const href of [";
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) out += ", ";
      out += '"';
      out += parts[i];
      out += '"';
    }
    out += "]) {\n            const part = document.createElement(\"link\");\n            part.rel = \"modulepreload\";\n"
           "            part.crossOrigin = \"\";\n            part.href = href;\n            document.head.append(part);\n          }\n";
  }
  if (!library.empty() && library.find_first_of("\"'<>\\") == std::string_view::npos) {
    out += "          const library = document.createElement(\"link\");\n          library.rel = \"modulepreload\";\n"
           "          library.crossOrigin = \"\";\n          library.href = \"/";
    out += library;
    out += "\";\n          document.head.append(library);\n";
  }
  out += "          const main = document.createElement(\"link\");\n          main.rel = \"modulepreload\";\n"
         "          main.crossOrigin = \"\";\n          main.href = \"";
  out += source;
  out += "\";\n          document.head.append(main);\n        };\n"
         "        let ran = false;\n        const run = () => {\n          if (ran) return;\n          ran = true;\n          ask();\n"
         "          const script = document.createElement(\"script\");\n"
         "          script.type = \"module\";\n          script.crossOrigin = \"\";\n          script.src = \"";
  out += source;
  out += "\";\n          document.head.append(script);\n        };\n"
         "        (window.zenipPainted ?? Promise.resolve()).then(ask);\n"
         "        (window.zenipGreeted ?? window.zenipPainted ?? Promise.resolve()).then(run);\n"
         "        setTimeout(ask, 250);\n        setTimeout(run, 1250);\n      })();\n    </script>\n  ";
  out += std::string_view(html).substr(body_end);
  return out;
}

// Whether the drawn page sets any text in italics: the elements the browser slants of
// itself, and highlighted code's comments and quotes (app.css).
bool shows_italics(std::string_view markup) {
  constexpr std::string_view slanted[] = {"<em", "<i>", "<i ", "<cite", "<dfn", "<var", "<address", "hljs-comment", "hljs-quote"};
  return std::any_of(std::begin(slanted), std::end(slanted),
                     [&](std::string_view mark) { return markup.find(mark) != std::string_view::npos; });
}

// The head without its ask for the italic face (web/index.html): a face asked for in the
// head holds the first frame until it has come, and the served page's script waits for
// the faces the head asks for. A page without italics has no need to wait for it.
std::string without_italic_face(std::string html) {
  constexpr std::string_view mark = "data-face=\"italic\"";
  const auto at = html.find(mark);
  if (at == std::string::npos) return html;
  const auto open = html.rfind("<link", at);
  const auto close = html.find('>', at);
  if (open == std::string::npos || close == std::string::npos || html.find('>', open) != close) return html;
  std::size_t end = close + 1;
  while (end < html.size() && (html[end] == ' ' || html[end] == '\n')) ++end;
  html.erase(open, end - open);
  return html;
}

// The top bar's parts put into the bar of `out`, before `before` (the header comes
// before the page's text: the first of each slot found is the bar's), and the root's
// marks: `marks` first, then the boxes to come and their badges' words.
void put_top_bar(std::string& out, const TopBarParts& top, std::size_t before, std::string_view marks) {
  // The top bar's slots, empty in index.html, hold what the pages draw into them.
  for (const auto& [slot, parts] : {std::pair<std::string_view, std::string_view>{"<div id=\"tabs\" class=\"tabs\">", top.tabs},
                                    {"<div id=\"top-book\" class=\"top-book\">", top.book_buttons}}) {
    const auto found = out.find(slot);
    if (!parts.empty() && found != std::string::npos && found < before && out.compare(found + slot.size(), 6, "</div>") == 0) {
      out.insert(found + slot.size(), parts);
    }
  }
  // The button that lists every tab, hidden in index.html, stands with more than one.
  if (top.every_tab) {
    constexpr std::string_view hidden = " hidden";
    const auto button = out.find("<button type=\"button\" id=\"tabs-more\"");
    const auto end = button == std::string::npos ? std::string::npos : out.find('>', button);
    if (end != std::string::npos && end < before && out.compare(end - hidden.size(), hidden.size(), hidden) == 0) {
      out.erase(end - hidden.size(), hidden.size());
    }
  }
  // The focus views' switch stands before the theme's, where the pages put it.
  if (top.focus_switch) {
    const auto theme = out.find("<button type=\"button\" class=\"ui-button ui-quiet theme-switch\"");
    if (theme != std::string::npos && theme < before) out.insert(theme, focus_switch_markup());
  }
  // The root says so to the scripts of the head, which run before the text is read.
  const auto root = out.find("<html");
  if (root != std::string::npos) {
    std::string all(marks);
    all += boxes_mark(top.boxes);
    if (!top.badges.empty()) put_attribute(all, "data-badges", top.badges);
    if (top.review) all += " data-review=\"\"";
    if (top.focus_switch) all += " data-focus-views=\"\"";
    out.insert(root + 5, all);
  }
}

}  // namespace

std::string with_top_bar(std::string_view index_html, const TopBarParts& top, bool conversation) {
  std::string out(index_html);
  const auto view = out.find("<div id=\"view\">");
  put_top_bar(out, top, view == std::string::npos ? out.size() : view, conversation ? " data-conversation-open=\"\"" : "");
  return out;
}

std::string with_first_page(std::string_view index_html, std::string_view markup, std::string_view diagrams_library,
                            const TopBarParts& top) {
  constexpr std::string_view empty_view = "<div id=\"view\"></div>";
  if (index_html.find(empty_view) == std::string_view::npos) return std::string(index_html);
  // The pages' HTML is made ready first and the page's markup, most of the bytes, put in
  // last: each step's search and insertion goes over the few kilobytes of the pages' HTML,
  // not over the whole page again (each of them finds what it looks for in the head, the
  // top bar or after the view, never in the markup).
  std::string out(index_html);
  put_top_bar(out, top, out.find(empty_view), " data-served=\"\"");
  if (!shows_italics(markup)) out = without_italic_face(std::move(out));
  // A Mermaid diagram is drawn by the pages with their library, imported once the pages'
  // script has drawn the page: asked for beside the script, it has come by then.
  const bool mermaid = markup.find("data-format=\"mermaid\"") != std::string_view::npos;
  out = script_after_first_frame(std::move(out), mermaid ? diagrams_library : std::string_view());
  const auto at = out.find(empty_view);
  if (at != std::string::npos) out.replace(at, empty_view.size(), markup);
  return out;
}

}  // namespace zenip::server::http
