// Lexical paths and titles from file names.
#include "book/book_paths.hpp"

#include "core/unicode_case.hpp"

namespace zenip::book {

std::string page_title_from_file_name(std::string_view stem) {
  std::size_t run = 0;
  while (run < stem.size() && ((stem[run] >= '0' && stem[run] <= '9') || stem[run] == '-' || stem[run] == '.' ||
                               stem[run] == '_'))
    ++run;
  // A name made up only of such characters has nothing left after the run, so it is kept whole:
  // "2024-01" gives "2024 01", not an empty title.
  std::string title(run == stem.size() ? stem : stem.substr(run));
  for (char& c : title) {
    if (c == '-' || c == '_') c = ' ';
  }
  return text::unicode_upper_first(title);
}

}  // namespace zenip::book
