// The summary line of a validation report.
#include "book/summary_line.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/text.hpp"

namespace zenip::book {
namespace {

// Works on the path's raw bytes, which on Linux need not be UTF-8.
std::string shown_path(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

// The line part appears only when known: "a.md:7: text" or "a.md: text".
std::string placed(const std::string& place, const std::optional<std::uint32_t>& line, const std::string& message) {
  if (line) return fmt::format("{}:{}: {}", place, *line, message);
  return fmt::format("{}: {}", place, message);
}

}  // namespace

std::string book_report_summary_line(const BookReport& report) {
  // Takes the first error in the order of the findings, whatever page it is on; warnings before it
  // are passed over.
  auto error = std::ranges::find(report.findings, Severity::error, &Finding::severity);
  if (error == report.findings.end())
    return fmt::format("{} is fine: {} pages, {} diagrams", shown_path(report.path), report.pages, report.diagrams);
  // A finding's own file wins over its page number, so the page form is used only when no file is
  // known.
  std::string place = error->file  ? shown_path(*error->file)
                      : error->page ? fmt::format("{} page {}", shown_path(report.path), *error->page)
                                    : shown_path(report.path);
  return placed(place, error->line, error->message);
}

std::string report_summary_line(const Report& report) {
  auto error = std::ranges::find(report.diagnostics, Severity::error, &Diagnostic::severity);
  if (error == report.diagnostics.end()) return fmt::format("{} is fine", shown_path(report.path));
  // A diagnostic names no file of its own here, so the report's path is the place.
  return placed(shown_path(report.path), error->line, error->message);
}

std::string validation_summary_line(const Validation& validation) {
  if (const auto* book = std::get_if<BookReport>(&validation)) return book_report_summary_line(*book);
  // Reached only when the validation holds no book report; std::get would throw if it held
  // something other than a `Report`.
  return report_summary_line(std::get<Report>(validation));
}

}  // namespace zenip::book
