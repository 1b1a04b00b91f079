#pragma once
// The sizes of a book's own pictures, given to the pages with the page: a picture block's
// `<img>` that names no size in the text gets its file's (width and height attributes),
// so that the browser keeps its room from the first frame the page is drawn in, by the
// server (first_page.hpp) or by the pages themselves (a page chosen in the list, Back),
// where it took none until its bytes had come and then pushed the text under it down.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture_size.hpp"
#include "model/documents/document.hpp"
#include "model/pages/page.hpp"

namespace zenip::server {

// The size of a picture of the book's own, by its address in a block's HTML
// ("/api/file/..."): none where it is not known.
using PictureSizeLookup = std::function<std::optional<PictureSize>(std::string_view address)>;

// Where a tag `<img ... src="/api/file/...">` of the book's own stands in a block's HTML:
// the tag's `<`, its `>`, and its source's value (without the quotes). A source written
// otherwise than in double quotes is not found.
struct OwnPictureTag {
  std::size_t tag = 0;
  std::size_t tag_end = 0;
  std::size_t source = 0;
  std::size_t source_end = 0;
};
std::vector<OwnPictureTag> own_picture_tags(std::string_view html);

// `html` with each `<img>` of the book's own (its source "/api/file/...", written in
// double quotes) that names neither a width nor a height given the size `sizes` knows.
std::string sized_pictures(std::string_view html, const PictureSizeLookup& sizes);

// The size of the picture `document`'s block HTML shows at `address`
// ("/api/file/{document}/{path}", as the link mapper writes it, maybe with a query),
// where it is a file inside the book's folder, read as the file route finds it.
std::optional<PictureSize> book_picture_size(const model::Document& document, std::string_view address);

// Gives each picture block of `page` (a page of `document`) its pictures' sizes.
void size_book_pictures(model::PageView& page, const model::Document& document);

}  // namespace zenip::server
