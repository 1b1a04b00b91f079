#pragma once
// Names that follow from a page's title and keys: the file-name stem of a title, and
// which keys of an older book file's `[[pages]]` entry become the page's properties.
#include <filesystem>
#include <string>
#include <string_view>

namespace zenip::book {

// The file-name stem of a title: trimmed and lower-cased, the German letters ß, ä, ö
// and ü written out as ss, ae, oe and ue, ASCII letters and digits kept, every other
// character a "-" (never two in a row, none at either end); "untitled" when empty.
std::string slugify_title(std::string_view title);

// Whether a page file still has the name page creation gave it: its stem is
// "untitled", or "untitled-" and one or more ASCII digits.
bool is_untitled_file_name(const std::filesystem::path& file);

// Whether a key of a `[[pages]]` entry is a property of the page: every key but the
// five the migration itself reads (`section`, `summary`, `title`, `order`, `path`),
// compared exactly.
bool is_custom_property_key(std::string_view key);

}  // namespace zenip::book
