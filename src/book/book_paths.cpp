// Lexical paths and titles from file names.
#include "book/book_paths.hpp"

#include <utf8proc.h>

#include <array>

namespace zenip::book {

std::string page_title_from_file_name(std::string_view stem) {
  std::size_t run = 0;
  while (run < stem.size() && ((stem[run] >= '0' && stem[run] <= '9') || stem[run] == '-' || stem[run] == '.' ||
                               stem[run] == '_'))
    ++run;
  std::string title(run == stem.size() ? stem : stem.substr(run));
  for (char& c : title) {
    if (c == '-' || c == '_') c = ' ';
  }
  if (title.empty()) return title;
  utf8proc_int32_t code = 0;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(title.data());
  utf8proc_ssize_t length = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(title.size()), &code);
  if (length <= 0) return title;
  std::string upper;
  if (code == 0xDF) {
    upper = "SS";  // the sharp s upper-cases to two letters
  } else {
    std::array<utf8proc_uint8_t, 4> encoded{};
    utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_toupper(code), encoded.data());
    upper.assign(reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(written));
  }
  return upper + title.substr(static_cast<std::size_t>(length));
}

}  // namespace zenip::book
