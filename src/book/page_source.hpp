#pragma once
// Page sources as text: which line is a page's title heading, setting a title, putting
// a block under it, making a page from one of the book's templates, telling an empty
// page, and taking a file name for a new page.
//
// The text operations never fail and read no file. Lines are split at every "\n"; a
// line keeps a "\r" before its line feed, and lines an operation does not touch come
// back byte for byte. Lines it writes take the page's line ending, and a page that
// ended without a line feed still does.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/front_matter.hpp"
#include "model/pages/book_outline.hpp"

namespace zenip::book {

using BookTemplate = model::TemplateEntry;

struct PageTitle {
  std::size_t line = 0;  // index of the heading's line, front matter included
  std::string title;
  bool operator==(const PageTitle&) const = default;
};

// The first "# " line after the front matter and outside fenced code: the rest of the
// line trimmed, trailing "#" dropped, trimmed again. None when there is no such line.
std::optional<PageTitle> page_title_of_source(std::string_view text);

// The title heading replaced by "# " and the trimmed title (or one added, with an empty
// line, under the front matter); a front matter `title` key, when there is one, too.
std::string set_page_title_in_source(std::string_view text, std::string_view title);

// An empty line and `block` under the title heading (or under the front matter, or at
// the top), and an empty line after it when text follows directly.
std::string insert_text_after_title(std::string_view text, std::string_view block);

// The text of a page made (or remade) from a template: the template's body with
// "{{title}}" filled in and its heading set to `title`, the old page's quote under the
// heading, the old `parent` and `order`, then the template's properties and progress
// switch. Ends with a line feed.
std::string page_source_from_template(std::string_view old_text, std::string_view template_text,
                                      std::string_view title);

// Whether a page holds nothing but its front matter, its title heading and white space.
bool page_is_empty(std::string_view text);

// The content lines of the front matter with their line endings; empty without one.
std::string front_matter_text(std::string_view text);

// Whether the front matter has a `title` key (any ASCII case).
bool front_matter_has_title_key(std::string_view text);

// `find_front_matter` of the text's lines.
markdown::FrontMatterSpan find_front_matter_in_text(std::string_view text);

// The first of folder/stem.md, folder/stem-2.md, ... that does not exist, or that is
// `current` (a page keeps its own name). Only "no such file" counts as free: any other
// failure to look at a candidate fails with "looking at <path>: <system text>".
// Nothing holds the name afterwards: a new page takes its name with `create_page_file`.
std::filesystem::path free_page_file_name(const std::filesystem::path& folder, std::string_view stem,
                                          const std::optional<std::filesystem::path>& current = std::nullopt);

// Takes the first free name of `free_page_file_name` with an exclusive create, so two
// writers never get the same file, and writes `text` into it (atomically). A name taken
// between looking and creating moves on to the next candidate. Returns the path.
// Fails with "creating <path>: <system text>" or the write's error; a file it created
// and could not fill is removed again.
std::filesystem::path create_page_file(const std::filesystem::path& folder, std::string_view stem,
                                       std::string_view text);

// The markdown files (extension exactly "md") directly in the book's "templates"
// folder, in byte order of their paths; none when the folder cannot be listed.
std::vector<BookTemplate> list_book_templates(const std::filesystem::path& book_folder);

// One template: id from the file name, title from the front matter or the file name,
// its "## " sections, its non-reserved front matter keys as properties.
BookTemplate read_book_template(const std::filesystem::path& file);

// The texts of the "## " headings from line `first_line` on, outside fenced code.
std::vector<std::string> template_sections(std::string_view text, std::size_t first_line);

}  // namespace zenip::book
