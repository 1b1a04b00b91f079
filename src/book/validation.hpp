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
#include "model/shared/diagram.hpp"
#include "model/documents/validation.hpp"

namespace zenip::book {

using model::Diagnostic;
using model::Severity;

// The report's records, kept among the records the catalogue of methods names.
using model::BookReport;
using model::Finding;
using model::Report;
using model::Validation;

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
