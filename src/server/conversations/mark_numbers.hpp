#pragma once
// The marks of a reply's text ("[2]") read in the conversation's numbering. An agent
// may number a reply's marks after its own references, 1, 2, 3, while the references
// carry conversation-wide numbers: such a text is rewritten to the conversation's
// numbers; one that already uses them is left alone; a mix is left as written, with
// a notice for the author naming the marks that may point elsewhere. Pure: no state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server {

struct MarkRewrite {
  std::optional<std::string> text;    // the rewritten text
  std::optional<std::string> notice;  // what the author should check
};

// `numbers`: the conversation-wide numbers of the reply's references and code marks,
// in any order, repeats allowed. Marks in fenced or inline code, after a backslash,
// in links and link definitions are no marks.
MarkRewrite rewrite_reply_marks(std::string_view text, std::vector<std::uint32_t> numbers);

}  // namespace zenip::server
