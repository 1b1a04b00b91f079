#pragma once
// Diagram formats: every place that handles diagram text (a `.mmd` or `.svg` file, a
// fenced block of a page, a plugin's picture) goes through one interface,
// `DiagramFormat`, with one handler per format. Handlers hold no data, so they and
// the registries that list them may be used from any thread at once.
//
// The registry is an ordered list: Mermaid first, SVG second. A caller that holds a
// format name looks it up with `format_by_id`; otherwise `pick_format` asks every
// handler how sure it is that a file is its own and takes the best (later handlers
// win ties; nobody sure means the first handler).
//
// Nothing here fails: `prepare` reports problems as diagnostics of the outline,
// `check` through its outcome, `scaffold` by an absent text.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/diagram.hpp"

namespace zenip::format {

// The text renders.
struct CheckPassed {
  bool operator==(const CheckPassed&) const = default;
};
// The text does not render; never an empty list.
struct CheckDiagnostics {
  std::vector<model::Diagnostic> diagnostics;
  bool operator==(const CheckDiagnostics&) const = default;
};
// The check did not run to a verdict, and says why; callers must not take it for a pass
// of the full check (validation reports that only the structure could be read).
struct CheckUnverified {
  std::string reason;
  bool operator==(const CheckUnverified&) const = default;
};
using CheckOutcome = std::variant<CheckPassed, CheckDiagnostics, CheckUnverified>;

// Which drawing engine of the web front end draws a format. Written as
// {"engine": ..., "options": {...}}, `options` left out when empty.
struct RenderSpec {
  std::string engine;
  std::map<std::string, std::string> options;
  bool operator==(const RenderSpec&) const = default;
};
const record::Struct& describe(record::Tag<RenderSpec>);

// What checks a format's files: the name a report's `checked_by` gives when the
// format's check ran to a verdict ("mermaid", "svg").
struct Checker {
  std::string name;
  bool operator==(const Checker&) const = default;
};

// The `checked_by` of a report whose check gave no verdict, so that only the built-in
// structure check (the format's `prepare`) ran.
inline constexpr std::string_view native_checker = "native";

class DiagramFormat {
 public:
  virtual ~DiagramFormat() = default;
  // What a document's `format` holds; requests naming a format match it exactly.
  virtual std::string_view id() const = 0;
  // The display name.
  virtual std::string_view title() const = 0;
  // File name extensions, lower case, without the dot: a table of the handler's own, as
  // the renderer asks for them at every fenced block of every page.
  virtual std::span<const std::string_view> extensions() const = 0;
  // How sure the handler is that a file with this path and text is its own; 0: not
  // its own. Either argument may be empty.
  virtual std::uint8_t score(const std::filesystem::path& path, std::string_view text) const = 0;
  // What the diagram holds; never fails.
  virtual model::DiagramOutline prepare(std::string_view text) const = 0;
  // Whether the text renders.
  virtual CheckOutcome check(std::string_view text) const = 0;
  // What gives the verdict of `check`.
  virtual Checker checker() const = 0;
  virtual RenderSpec render_spec() const = 0;
  // The first content of a new diagram file, or none when the format has none.
  virtual std::optional<std::string> scaffold(std::optional<std::string_view> kind, std::string_view title) const = 0;
  // The kinds of diagram offered for new files.
  virtual std::vector<std::string_view> kinds() const = 0;
};

// An ordered list of handlers, never empty; the handlers outlive it.
using FormatRegistry = std::vector<const DiagramFormat*>;

// Mermaid, then SVG.
FormatRegistry diagram_formats();

// The first handler whose id is `name` (case counts), or none.
const DiagramFormat* format_by_id(const FormatRegistry& registry, std::string_view name);

// Whether an extension (lower case, without the dot) is a handler's id or one of its
// extensions. The names are gathered once, when the test is made: a page's rendering
// asks this of every link it holds.
std::function<bool(std::string_view)> diagram_extension_test(const FormatRegistry& registry);

// Always a handler: the best score above 0, later handlers winning ties, else the
// first handler. Pass an empty path when only the text is known, an empty text when
// only the path is.
const DiagramFormat& pick_format(const FormatRegistry& registry, const std::filesystem::path& path,
                                 std::string_view text);

// The extension of the path's last component, ASCII lower-cased: the part after its
// last dot when that dot is not the first character. None for no last component, a
// ".." component, no such dot, or an extension that is not UTF-8.
std::optional<std::string> path_extension(const std::filesystem::path& path);

// The answer of `formats.list`: one entry per handler in registry order.
std::vector<model::FormatEntry> formats_list(const FormatRegistry& registry);

}  // namespace zenip::format
