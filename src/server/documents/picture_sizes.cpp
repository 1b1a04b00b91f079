/*
 * Finds `<img>` tags in block HTML by plain text search and writes width and height into those
 * that show the book's own files. The pass over a page hands its image blocks to sized_pictures,
 * which takes the tag positions from own_picture_tags and asks a lookup for the size behind each
 * address. That lookup turns the address into a file of the book and reads the size from it. Where
 * a step finds nothing, the tag stays as it was.
 */
#include "server/documents/picture_sizes.hpp"

#include <map>

#include "render/page_paths.hpp"
#include "server/documents/book_file_lookup.hpp"

namespace zenip::server {

std::vector<OwnPictureTag> own_picture_tags(std::string_view html) {
  constexpr std::string_view open = "<img";
  constexpr std::string_view source = " src=\"";
  constexpr std::string_view ours = "/api/file/";
  std::vector<OwnPictureTag> found;
  for (std::size_t img = html.find(open); img != std::string_view::npos; img = html.find(open, img + open.size())) {
    const std::size_t tag_end = html.find('>', img);
    const std::size_t src = html.find(source, img);
    // The source found may belong to a later tag: in `<img alt="a"><img src="...">` the first
    // tag's search runs on into the second, and the position past its own `>` rules it out.
    if (tag_end == std::string_view::npos || src == std::string_view::npos || src > tag_end) continue;
    const std::size_t value = src + source.size();
    const std::size_t value_end = html.find('"', value);
    if (value_end == std::string_view::npos || value_end > tag_end) continue;
    if (!html.substr(value, value_end - value).starts_with(ours)) continue;
    found.push_back({img, tag_end, value, value_end});
  }
  return found;
}

std::string sized_pictures(std::string_view html, const PictureSizeLookup& sizes) {
  constexpr std::string_view open = "<img";
  std::string out;
  out.reserve(html.size() + 64);
  std::size_t at = 0;
  for (const OwnPictureTag& found : own_picture_tags(html)) {
    const std::string_view tag = html.substr(found.tag, found.tag_end - found.tag);
    // Skipping leaves `at` where it is, so this tag is copied unchanged with the next stretch or
    // with the rest at the end.
    if (tag.find(" width=") != std::string_view::npos || tag.find(" height=") != std::string_view::npos) continue;
    const auto size = sizes ? sizes(html.substr(found.source, found.source_end - found.source)) : std::nullopt;
    if (!size) continue;
    // The attributes go right behind `<img`. For `<p><img src=...>` the tag stands at 3, so the
    // first 7 characters are copied, the size follows, and copying goes on from 7.
    out += html.substr(at, found.tag + open.size() - at);
    out += " width=\"" + std::to_string(size->width) + "\" height=\"" + std::to_string(size->height) + '"';
    at = found.tag + open.size();
  }
  out += html.substr(at);
  return out;
}

std::optional<PictureSize> book_picture_size(const model::Document& document, std::string_view address) {
  constexpr std::string_view ours = "/api/file/";
  if (!address.starts_with(ours)) return std::nullopt;
  address.remove_prefix(ours.size());
  const auto slash = address.find('/');
  // The address is split before it is decoded, so an escaped slash in the id does not divide it.
  // "/api/file/notes/img/a.png?v=2" gives the id "notes" and, once the query is cut, the path
  // "img/a.png".
  if (slash == std::string_view::npos || render::percent_decode_link(address.substr(0, slash)) != document.id) return std::nullopt;
  address = address.substr(slash + 1);
  address = address.substr(0, address.find('?'));
  // Written into HTML: a character escaped there is not one the link mapper writes.
  if (address.find('&') != std::string_view::npos) return std::nullopt;
  const auto file = resolve_book_file(document.path, render::percent_decode_link(address), {});
  if (!file) return std::nullopt;
  return picture_file_size(*file);
}

void size_book_pictures(model::PageView& page, const model::Document& document) {
  // A picture shown twice on the page is looked up once.
  std::map<std::string, std::optional<PictureSize>, std::less<>> known;
  const PictureSizeLookup sizes = [&](std::string_view address) -> std::optional<PictureSize> {
    const auto found = known.find(address);
    if (found != known.end()) return found->second;
    // A failed lookup is kept too, as an empty size, so a missing file is not searched for again.
    return known.emplace(std::string(address), book_picture_size(document, address)).first->second;
  };
  for (auto& block : page.blocks) {
    if (block.kind != model::BlockKind::image || !block.checksum || block.html.find("<img") == std::string::npos) continue;
    block.html = sized_pictures(block.html, sizes);
  }
}

}  // namespace zenip::server
