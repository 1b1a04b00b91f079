#pragma once
// A diagram node's label as a reader sees it: Mermaid labels may hold HTML (a line
// break `<br>`, `<b>`, `<i>`) and character references (`&amp;`, Mermaid's `#quot;`);
// search shows and matches the drawn words, not the markup.
#include <string>
#include <string_view>

namespace zenip::search {

// The label's text: tags become nothing, a line break a space, the common references
// their character; runs of white space become one space, trimmed.
std::string label_text(std::string_view label);

}  // namespace zenip::search
