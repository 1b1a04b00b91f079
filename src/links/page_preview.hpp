#pragma once
// What a preview takes from an HTML page: the title, the meta values and the declared
// icon, read from the page's head by a small scanner rather than a full HTML parser.
// The page is outside input; nothing here fails or allocates beyond the page's size.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::links {

struct PagePreview {
  std::vector<std::pair<std::string, std::string>> metas;  // key lowered → value, document order
  std::optional<std::string> title;
  std::optional<std::string> icon;  // the declared icon's address as written
};

// Reads the head (up to the first "</head", any case) of a page given as text.
PagePreview read_page_preview(std::string_view page);

// One pass over the text: &lt; &gt; &amp; &quot; &apos; &nbsp; and numeric references
// to Unicode scalar values; anything else stays as written.
std::string decode_html_entities(std::string_view text);

// The trimmed value of the first meta whose key is one of `names` (in the order of
// `names`) and whose value is not blank.
std::optional<std::string> page_meta(const PagePreview& page, std::initializer_list<std::string_view> names);

}  // namespace zenip::links
