#pragma once
// What keeps a page's HTML safe to show: pages are written by agents and by anyone
// who can change a repository, and the server shows them in the same origin as its
// own pages. Raw HTML in a page (blocks and inline pieces) and every address written
// into an attribute pass through here.
//
// Raw HTML is read as a browser reads it and written back with only what an
// allow-list names: known harmless elements (formatting, structure, tables, pictures,
// media), and on them only harmless attributes; href, src, cite and poster only with a
// safe address. Elements that run or load code or take input (script, style, iframe,
// object, embed, form and its controls, ...) are dropped, script and style with their
// content, and so is every other element the browser gives a meaning of its own.
// An element no browser knows (a custom `<my-element>`, a book's `<Listing>` around a
// code listing) runs and loads nothing and is written as it stands, with every
// attribute but the few any element acts on (focus, keys, editing, layers). Every on*
// attribute is dropped. On every element a data attribute passes (it means nothing to
// the browser), but none the pages use for their own places and state, nor a class
// name of their own controls (render/pages_own_marks.hpp). Comments stay, so the page's directive comments keep working.
// A "<" that opens no complete tag is written as "&lt;".
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::render {

// Whether an address may stand in an href or src: http, https and mailto addresses,
// relative paths and fragments; data: addresses of pictures only when `picture`. Tabs,
// line breaks and leading control characters are ignored as a browser ignores them.
bool is_safe_address(std::string_view address, bool picture);

// Appends the raw HTML with everything the allow-list does not name removed.
void append_safe_html(std::string& out, std::string_view html);

// The raw HTML pieces of one block, made safe in order. An element whose content goes
// with it (script, style, ...) may open in one inline piece and end in a later one,
// with the block's own Markdown between them (its text, its emphasis) in events of
// their own: `dropping` says, until the piece with its end tag, that what comes is that
// content, which goes too.
class SafeHtml {
 public:
  void append(std::string& out, std::string_view html);
  bool dropping() const { return !closing_.empty(); }
  // The block ended: an element left open in it ends with it.
  void end_block() { closing_.clear(); }

 private:
  std::string closing_;  // "</script" while inside one, lower case
};

// The address a picture's address written in raw HTML stands for, or none to keep it.
using PictureAddressMap = std::function<std::optional<std::string>(std::string_view address)>;

// Raw HTML with the addresses of its pictures (`src` and every candidate of `srcset`
// on `img` and `source`) given to `map`, so that a relative one is served as the
// Markdown pictures of the page are; none when nothing changed. Runs before
// append_safe_html, which still judges every address.
std::optional<std::string> map_picture_addresses(std::string_view html, const PictureAddressMap& map);

// The ids a browser would reach as `#fragment` in raw HTML as the allow-list writes it:
// the `id` of every kept element and the `name` of every kept `a`, in order, as written.
std::vector<std::string> html_ids(std::string_view html);

// Whether an attribute of a heading (given by the page's `{key=value}`) may be written.
bool is_safe_heading_attribute(std::string_view name);

}  // namespace zenip::render
