#pragma once
// Where each change of a review sits: for every hunk of a changed file, the line that
// opens the enclosing scope of the hunk's first new line (a function, type or module
// declaration in code, the nearest heading in a markdown page) becomes the hunk's
// section. The rules are textual (indentation, keywords, a few characters); no
// language is parsed. When no scope is found the diff's own section stays.
#include <string>
#include <string_view>
#include <vector>

#include "model/reviews/review_diff.hpp"

namespace zenip::review {

enum class ScopeLanguage { markdown, script, code, other };

// From the text after the last "." of the path (ASCII letters lowered).
ScopeLanguage scope_language(std::string_view path);

// Changes the sections of the file's hunks in place, from the file's new text.
void find_hunk_scopes(model::DiffFile& file, std::string_view new_text);

// The width of the leading white space: 4 per tab, 1 per other white-space character.
std::size_t indent_width(std::string_view line);
// `const name = (...) =>`, `let f = function`, `export const g = async (`, ...
bool is_function_binding(std::string_view line);
// Every character a letter, a digit or one of "_$.?![]>".
bool is_declaration_words(const std::vector<std::string>& words);

}  // namespace zenip::review
