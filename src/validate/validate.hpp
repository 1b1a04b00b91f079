#pragma once
// Validation: does this book, or this single diagram file, show cleanly? What
// `zenip validate` (and the server's `diagram.validate`) runs. A folder or a markdown
// file is checked as a book (a BookReport of findings, page by page); anything else as
// one diagram file (a Report of its format's diagnostics).
//
// Validation writes nothing: it reads files, renders pages in memory and builds the
// result. It is synchronous, takes no lock of its own, and blocks on the Mermaid
// checker's thread for every Mermaid diagram, one after another.
//
// `checked_by` says who gave the verdict: the format's checker ("mermaid" when Mermaid
// itself answered, "svg" for the SVG check), or `native_checker` when the check gave no
// verdict and only the built-in structure check ran; then `unverified_reason` of a
// diagram report says why.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "book/validation.hpp"
#include "format/format.hpp"
#include "render/fence_block.hpp"

namespace zenip::validate {

// Whether the path validates as a book: a directory (a link to one does not count), or
// a file whose extension is exactly "md" or "markdown".
bool is_book_path(const std::filesystem::path& path);

// The blocks a page's fences can name besides diagrams: the built-in block plugins.
std::vector<render::BlockPluginFences> built_in_block_plugins();

// The report of one diagram text: the outline's diagnostics, then the check's. A
// passing check turns the outline's errors into warnings; a refusal adds its
// diagnostics except on lines the outline already reported an error on; an
// unverified check leaves the outline's list and says why.
book::Report check_diagram(const format::DiagramFormat& format, std::string_view text, const std::filesystem::path& path);

// The report of a book at an absolute path (a folder, or one markdown page). Never
// fails: every problem is a finding. `formats` must not be empty.
book::BookReport check_book(const format::FormatRegistry& formats, const std::filesystem::path& path);

// Validates `path` (relative to the working folder, or absolute) as a book or as a
// diagram file; `format` names a diagram format to read it as ("book" or an unknown
// name changes nothing). Fails (zenip::Error) only when the working folder cannot be
// learnt.
book::Validation validate_path(const format::FormatRegistry& formats, const std::filesystem::path& path,
                               const std::optional<std::string>& format = std::nullopt);

}  // namespace zenip::validate
