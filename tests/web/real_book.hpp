// A small book shaped as the books people read in zenip are: pages with front matter
// (their properties stand under the title), long pages of prose with code in several
// languages, tables, pictures and Mermaid diagrams, one page the server draws in parts
// and one only the pages can draw (it holds raw HTML). Written the same on every run.
#pragma once

#include <filesystem>
#include <string>

#include "support/scoped.hpp"

namespace zenip::web::testing {

// The page keys, in the book's order.
inline constexpr const char* real_book_home = "index";
inline constexpr const char* real_book_short = "ch01-getting-started";
inline constexpr const char* real_book_long = "ch04-ownership";
inline constexpr const char* real_book_html = "ch11-testing";
inline constexpr const char* real_book_target = "ch11-writing-tests";
inline constexpr const char* real_book_other = "ch16-threads";

inline std::string real_book_prose(int section, int paragraph) {
  return "Paragraph " + std::to_string(paragraph) + " of section " + std::to_string(section) +
         " says what the reader meets here, with `inline code`, **bold words** and a [link to the threads](ch16-threads.md), "
         "long enough to wrap over several lines in a phone's narrow window and two in a wide one.\n\n";
}

inline std::string real_book_section(int section) {
  std::string text = "## Section " + std::to_string(section) + "\n\n";
  for (int paragraph = 0; paragraph < 3; ++paragraph) text += real_book_prose(section, paragraph);
  switch (section % 4) {
    case 0:
      text += "```rust\nfn main() {\n    let s = String::from(\"hello\");\n    takes_ownership(s);\n    let x = " +
              std::to_string(section) + ";\n    makes_copy(x);\n}\n```\n\n";
      break;
    case 1:
      text += "| Kind | Moves | Copies |\n|---|---|---|\n| String | yes | no |\n| i32 | no | yes |\n| Vec | yes | no |\n\n";
      break;
    case 2:
      text += "```mermaid\nflowchart LR\n  A" + std::to_string(section) + "[Owner] --> B[Borrow]\n  B --> C[Drop]\n```\n\n";
      break;
    default:
      text += "![The stack and the heap](pictures/memory.svg)\n\n```python\ndef section():\n    return " + std::to_string(section) +
              "\n```\n\n";
      break;
  }
  return text;
}

inline std::string real_book_page(const std::string& title, int sections, const std::string& extra = "") {
  std::string text = "---\ntitle: " + title + "\nstatus: draft\nowner: the book\n---\n\n# " + title + "\n\n";
  text += "The opening words of the chapter, a paragraph before its first section.\n\n" + extra;
  for (int section = 1; section <= sections; ++section) text += real_book_section(section);
  return text;
}

inline void write_real_book(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "pictures");
  zenip::testing::write_text(folder / "pictures" / "memory.svg",
                             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"240\" viewBox=\"0 0 480 240\">"
                             "<rect x=\"10\" y=\"10\" width=\"200\" height=\"220\" fill=\"#9cf\"/>"
                             "<rect x=\"260\" y=\"10\" width=\"200\" height=\"220\" fill=\"#fc9\"/></svg>\n");
  zenip::testing::write_text(folder / "index.md", "# The book\n\nWhere the reading starts.\n");
  zenip::testing::write_text(folder / "ch01-getting-started.md", real_book_page("Getting started", 3));
  zenip::testing::write_text(folder / "ch04-ownership.md", real_book_page("What is ownership", 24));
  zenip::testing::write_text(folder / "ch11-testing.md",
                             real_book_page("Testing", 12, "<div class=\"note\">A note written in HTML.</div>\n\n"));
  zenip::testing::write_text(folder / "ch11-writing-tests.md", real_book_page("Writing tests", 16));
  zenip::testing::write_text(folder / "ch16-threads.md", real_book_page("Threads", 10));
}

}  // namespace zenip::web::testing
