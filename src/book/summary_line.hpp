#pragma once
// The one line the command line prints for the validation of a book folder.
#include <string>

#include "book/validation.hpp"

namespace zenip::book {

// "{path} is fine: {pages} pages, {diagrams} diagrams" when no finding is an error;
// otherwise the first error finding at its place (its file; else the report's path
// when it names no page; else "{path} page {page}"), as "{place}:{line}: {message}" or
// "{place}: {message}". Warnings are not shown.
std::string book_report_summary_line(const BookReport& report);

}  // namespace zenip::book
