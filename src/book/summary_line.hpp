#pragma once
// The one line the command line prints for a validation result: the message of the
// `does_not_render` error when a book or a diagram does not validate.
#include <string>

#include "book/validation.hpp"

namespace zenip::book {

// "{path} is fine: {pages} pages, {diagrams} diagrams" when no finding is an error;
// otherwise the first error finding at its place (its file; else the report's path
// when it names no page; else "{path} page {page}"), as "{place}:{line}: {message}" or
// "{place}: {message}". Warnings are not shown.
std::string book_report_summary_line(const BookReport& report);

// "{path} is fine" when no diagnostic is an error; otherwise the first error as
// "{path}:{line}: {message}" or "{path}: {message}".
std::string report_summary_line(const Report& report);

// The line of either kind of report. Paths are shown with anything that is not UTF-8
// replaced.
std::string validation_summary_line(const Validation& validation);

}  // namespace zenip::book
