// The summary line of a book's validation report.
#include "book/summary_line.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zenip::book {

std::string book_report_summary_line(const BookReport& report) {
  auto error = std::ranges::find(report.findings, Severity::error, &Finding::severity);
  if (error == report.findings.end())
    return fmt::format("{} is fine: {} pages, {} diagrams", report.path.string(), report.pages, report.diagrams);
  std::string place = error->file  ? error->file->string()
                      : error->page ? fmt::format("{} page {}", report.path.string(), *error->page)
                                    : report.path.string();
  if (error->line) return fmt::format("{}:{}: {}", place, *error->line, error->message);
  return fmt::format("{}: {}", place, error->message);
}

}  // namespace zenip::book
