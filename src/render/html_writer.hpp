#pragma once
// Our HTML writer over the event stream: CommonMark's reference HTML, with the
// conventions of our pages for the extensions:
//   - a heading carries the id its start event gives (the block renderer puts the slug
//     there) and the classes and harmless attributes the page gave it;
//   - a fenced code block's "code" element has the class "language-" and the info
//     string's first word; an indented one has none;
//   - aligned table cells get style="text-align: left|center|right"; the head row
//     stands in "thead", the others in "tbody";
//   - a task box is <input disabled="" type="checkbox">, with checked="" when ticked;
//   - an alert is a blockquote of class "markdown-alert-note" (tip, important, warning,
//     caution);
//   - a footnote definition is a div of class "footnote-definition" whose id is its
//     name, its number in a sup of class "footnote-definition-label", where the page
//     writes it; a reference is a sup of class "footnote-reference" linking there;
//   - strikethrough is "del".
// Raw HTML passes the allow-list of html_safety.hpp, and link and picture addresses
// outside its safe schemes are written empty.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "render/events.hpp"

namespace zenip::render {

// Footnote numbers, 1 for the first name met (by reference or definition), kept for a
// whole page so that every block numbers a footnote the same.
class FootnoteNumbers {
 public:
  std::uint32_t number(std::string_view name);

 private:
  std::unordered_map<std::string, std::uint32_t> numbers_;
};

// Appends the HTML of the events, which must be balanced (every start has its end).
void write_html(std::string& out, std::span<const Event> events, FootnoteNumbers& footnotes);

// "&", "<", ">" and '"' as character references.
void append_escaped(std::string& out, std::string_view text);

// ` name="value"`, the value escaped so.
void append_attribute(std::string& out, std::string_view name, std::string_view value);

}  // namespace zenip::render
