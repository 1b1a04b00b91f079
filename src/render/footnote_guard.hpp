#pragma once
// Keeps the parser from misreading a bracket followed by a caret written as an escape
// or a character reference ("[\^", "[&#94;", "[&#x5E;", "[&Hat;"). The parser, with
// footnotes on, takes the decoded caret for the start of a footnote reference and
// measures the label by the written columns, past its one-byte caret text; with no
// definition to match it turns the "reference" back into text holding those bytes,
// which for a reference can be memory of another page.
//
// Such a page is parsed as a copy in which each of those carets is written with a
// placeholder character of the same byte length, so that every line and column stays
// where it was; the carets are then put back into the parsed tree, as each place shows
// them (a code span keeps "\^" as written, a paragraph shows "^"). The placeholders are
// characters the page neither holds nor names with a reference, so each one found in
// the tree is one of ours. Every other page is parsed as it is, without a copy.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct cmark_node;

namespace zenip::render {

class FootnoteGuard {
 public:
  // Looks at a text the parser is to read with footnotes on.
  explicit FootnoteGuard(std::string_view text);

  // Whether the copy is to be parsed in place of the text.
  bool active() const { return active_; }
  // False for a page that already holds every placeholder character: it is to be
  // parsed without footnotes, where the parser reads such carets right.
  bool footnotes_allowed() const { return footnotes_allowed_; }
  // The copy (when active): the text's length, lines and columns.
  std::string_view text() const { return copy_; }

  // Puts the carets back into the tree parsed from text(). `is_autolink` tells a link
  // written "<...>" (whose text and address keep escapes as written) from the others.
  // The restored texts are kept in `strings`, which must outlive the tree's use.
  void restore(cmark_node* document, const std::function<bool(cmark_node*)>& is_autolink,
               std::vector<std::unique_ptr<std::string>>& strings) const;

  // A caret written as a character reference at the start of `text` ("&#94;",
  // "&#x5e;", "&Hat;", any zeros): its length, else 0.
  static std::size_t caret_reference_length(std::string_view text);

 private:
  struct ReferenceMark {
    char byte = 0;             // the control character the placeholder reference names
    std::string placeholder;   // that reference, as long as the original
    std::string original;      // the reference as the page writes it
  };
  friend class CaretRestorer;

  bool active_ = false;
  bool footnotes_allowed_ = true;
  std::string copy_;
  std::string escape_mark_;  // the two bytes standing for "\^"
  std::vector<ReferenceMark> reference_marks_;
};

}  // namespace zenip::render
