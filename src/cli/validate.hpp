#pragma once
// `zenip validate`: checks a book folder, a markdown page or a diagram file without
// opening anything and without starting a server. The check runs in this process
// (Mermaid diagrams on its own Mermaid thread).
#include "book/validation.hpp"
#include "cli/commands.hpp"

namespace zenip::cli {

// The report of the path as typed, with `--format` when given.
book::Validation validate_command(const ValidateArgs& args);

// A report that is ok is printed as pretty JSON on standard output. One that is not
// prints nothing and fails with the ready error {"code": "does_not_render", "message":
// its summary line, "report": the report}.
void print_validation(const book::Validation& validation);

}  // namespace zenip::cli
