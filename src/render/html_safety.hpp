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
// attribute is dropped. Comments stay, so the page's directive comments keep working.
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
