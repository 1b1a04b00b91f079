#pragma once
// The validation report: the answer to "does this path render?". A book folder gets a
// BookReport (its findings, page by page), a single diagram file a Report (its format's
// verdict and diagnostics). `diagram.validate` answers with it and `zenip validate`
// reads it back from a running server, so both directions are fixed here.
//
// The JSON form has no tag: it is the variant's own object. Reading tries the book
// report first, then the diagram report; a value that is neither fails with "data did
// not match any variant of untagged enum Validation". Records read from an object match
// keys exactly, skip unknown ones, refuse a key given twice, and read null as absent for
// optional fields; a record may also be given as an array of its fields in order.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/diagram.hpp"

namespace zenip::book {

using model::Diagnostic;
using model::Severity;

// One finding of a book check.
struct Finding {
  Severity severity = Severity::error;
  std::string message;
  std::optional<std::string> page;            // the page it is on
  std::optional<std::filesystem::path> file;  // the embedded diagram file the line belongs to
  std::optional<std::uint32_t> line;
  bool operator==(const Finding&) const = default;
};
const record::Struct& describe(record::Tag<Finding>);

// The report of a book folder.
struct BookReport {
  bool ok = false;  // no finding is an error
  std::filesystem::path path;
  std::string format;  // "book"
  std::uint64_t pages = 0;
  std::uint64_t diagrams = 0;
  std::string checked_by;  // "mermaid", or the last other checker of one of its diagrams
  std::vector<Finding> findings;
  bool operator==(const BookReport&) const = default;
};
const record::Struct& describe(record::Tag<BookReport>);

// The report of one diagram file.
struct Report {
  bool ok = false;
  std::filesystem::path path;
  std::string format;  // the id of the format that checked it
  std::optional<std::string> kind;
  std::string checked_by;
  std::optional<std::string> unverified_reason;  // why the full check could not confirm the verdict
  std::vector<Diagnostic> diagnostics;
  bool operator==(const Report&) const = default;
};
const record::Struct& describe(record::Tag<Report>);

using Validation = std::variant<BookReport, Report>;
const record::Union& describe(record::Tag<Validation>);

// The report's JSON object. Fails with "path contains invalid UTF-8 characters" for a
// path that cannot be written; nothing partial is returned then.
json::value write_validation(const Validation& validation);
json::value write_report(const Report& report);

// Reads a report back; fails with the message above when it is neither variant.
Validation read_validation(const json::value& value);
// The same from JSON text, where a key given twice can still be seen and refused.
Validation read_validation_text(std::string_view text);

// One diagnostic a plugin sends as an array: severity, message and an optional line.
Diagnostic read_diagnostic_array(const json::value& value);

}  // namespace zenip::book
