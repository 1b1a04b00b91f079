#pragma once
// The fence a text written inside a fenced code block needs: a closing fence is a line
// of at least as many backticks as the opening one, so a text that holds a run of three
// or more (a page's own fence shown in a diff) is fenced with a longer run than any in it.
#include <string>
#include <string_view>

namespace zenip::markdown {

// Three backticks, or one more than the longest run of backticks in `content` when
// that run is three or longer.
std::string code_fence_for(std::string_view content);

}  // namespace zenip::markdown
