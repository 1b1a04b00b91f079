// `zenip validate`, run in the command's own process.
#include "cli/validate.hpp"

#include "book/summary_line.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "format/validate.hpp"

namespace zenip::cli {

book::Validation validate_command(const ValidateArgs& args) {
  return format::validate_path(format::diagram_formats(), args.path, args.format);
}

void print_validation(const book::Validation& validation) {
  json::value report = book::write_validation(validation);
  const bool ok = std::visit([](const auto& result) { return result.ok; }, validation);
  if (ok) return print_json(report);
  throw Error::from_json(json::object{{"code", "does_not_render"},
                                      {"message", book::validation_summary_line(validation)},
                                      {"report", std::move(report)}});
}

}  // namespace zenip::cli
