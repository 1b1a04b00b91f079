// `zenip validate`, and the render checks of `open` and `document validate`.
#include "cli/validate.hpp"

#include "book/summary_line.hpp"
#include "cli/arms.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "validate/validate.hpp"
#include "model/documents/document_params.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {
namespace {

// Builds the error that carries the whole report beside the message, so whoever catches it can
// still reach every problem and not just the first.
Error does_not_render(std::string message, const book::Validation& validation) {
  return Error::from_json(json::object{{"code", "does_not_render"},
                                       {"message", std::move(message)},
                                       {"report", book::write_validation(validation)}});
}

}  // namespace

book::Validation validate_target(const std::filesystem::path& path, const std::optional<std::string>& format,
                                 client::ServerConnection* connection) {
  // The path goes on as typed here, since a relative path already resolves against this process's
  // own working folder. The server may run in another folder, which is why the branch below makes
  // the path absolute.
  if (connection == nullptr) return validate::validate_path(format::diagram_formats(), path, format);
  model::ValidateParams params{.path = arms::absolute_text(path), .format = format};
  json::value answer = client::send_request(*connection, methods::diagram_validate.name, record::to_value(params));
  return book::read_validation(answer);
}

// Only the connecting sits inside the try. Once a server has answered, an error from the
// validation itself passes to the caller and does not fall back to the local check.
book::Validation validate_command(const ValidateArgs& args) {
  std::optional<client::ServerConnection> connection;
  try {
    connection.emplace(client::connect_server());
  } catch (const Error&) {
    // No server answers: the check runs here, and none is started for it.
  }
  // The pointer refers into the local optional, which outlives the call; null selects the check in
  // this process.
  return validate_target(args.path, args.format, connection ? &*connection : nullptr);
}

bool renders(const book::Validation& validation) {
  // The visitor is generic, so each report type the variant can hold must have an `ok` member
  // convertible to bool.
  return std::visit([](const auto& report) { return report.ok; }, validation);
}

std::string report_first_problem(const book::Validation& validation) {
  return book::validation_summary_line(validation);
}

std::string diagram_report_first_problem(const book::Report& report) { return book::report_summary_line(report); }

void print_validation(const book::Validation& validation) {
  // The throw comes before the print, so standard output never holds a failed report.
  if (!renders(validation)) throw does_not_render(report_first_problem(validation), validation);
  print_json(book::write_validation(validation));
}

void check_renders_before_open(client::ServerConnection& connection, const std::filesystem::path& path,
                               const std::optional<std::string>& format) {
  // The connection passed is never null, so the verdict comes from the server and there is no
  // local check to fall back on.
  book::Validation validation = validate_target(path, format, &connection);
  if (renders(validation)) return;
  throw does_not_render(report_first_problem(validation) + ". Fix it and open again, or pass --force to show it anyway",
                        validation);
}

void validate_document(client::ServerConnection& connection, const json::value& document) {
  const json::object* answer = document.if_object();
  // An answer that is not an object leaves `path` null and ends in the same error as a missing or
  // non-string `path`. Past that check `answer` cannot be null, so the next lookup needs no test.
  const json::value* path = answer != nullptr ? answer->if_contains("path") : nullptr;
  if (path == nullptr || !path->is_string()) throw Error("the document has no path");
  const json::value* format = answer->if_contains("format");
  std::optional<std::string> named;
  // A `format` that is absent, null or not a string leaves `named` empty, which means no format
  // was named.
  if (format != nullptr && format->is_string()) named = std::string(format->get_string());
  print_validation(validate_target(std::string(path->get_string()), named, &connection));
}

}  // namespace zenip::cli
