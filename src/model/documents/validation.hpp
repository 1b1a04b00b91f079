#pragma once
// The validation report: the answer of `diagram.validate`. A book folder gets a
// BookReport (its findings, page by page), a single diagram file a Report (its format's
// verdict and diagnostics); the JSON form has no tag (book/validation.hpp reads it back).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "model/shared/diagram.hpp"

namespace zenip::model {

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

}  // namespace zenip::model

// Their codecs are made in model/documents/validation.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Finding);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BookReport);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Report);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Validation);
