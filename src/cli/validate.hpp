#pragma once
// `zenip validate` and the checks `open` and `document validate` make before they show
// something: does a book folder, a markdown page or a diagram file render? A running
// server is asked (`diagram.validate`), so its diagram formats and Mermaid thread give
// the verdict; without one the check runs in this process, and no server is started.
#include <filesystem>
#include <optional>
#include <string>

#include "book/validation.hpp"
#include "cli/commands.hpp"
#include "client/connection.hpp"
#include "core/json.hpp"

namespace zenip::cli {

// The report of the path as typed, with `--format` when given: asked of a running
// server when one answers (the error of connecting is dropped), else checked here.
book::Validation validate_command(const ValidateArgs& args);

// With a connection: sends `diagram.validate` with `path` made absolute against the
// working folder and `format` (null when none) and reads the answer as a report; the
// server's error, or an answer that is no report, is the error. Without one: the check
// runs in this process. A path that is not valid UTF-8 fails with "path contains invalid
// UTF-8 characters" before anything is sent.
book::Validation validate_target(const std::filesystem::path& path, const std::optional<std::string>& format,
                                 client::ServerConnection* connection);

// Whether the report has no error.
bool renders(const book::Validation& validation);

// The first problem of a report as one line (or that it is fine): the message of the
// `does_not_render` errors.
std::string report_first_problem(const book::Validation& validation);
std::string diagram_report_first_problem(const book::Report& report);

// A report that is ok is printed as pretty JSON on standard output. One that is not
// prints nothing and fails with the ready error {"code": "does_not_render", "message":
// its first problem, "report": the report}.
void print_validation(const book::Validation& validation);

// `open` without --force: fails with {"code": "does_not_render", "message": the first
// problem + ". Fix it and open again, or pass --force to show it anyway", "report"} when
// the path does not render; the validation's own error ends the command as it is.
void check_renders_before_open(client::ServerConnection& connection, const std::filesystem::path& path,
                               const std::optional<std::string>& format);

// `document validate`, after `document.get` answered: validates the file at the
// answer's `path` (with its `format` when a string) through the connection and prints
// the outcome as `validate` does. Fails with "the document has no path" when the answer
// has no string `path`.
void validate_document(client::ServerConnection& connection, const json::value& document);

}  // namespace zenip::cli
