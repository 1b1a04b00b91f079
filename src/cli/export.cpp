// `export`: the conversations written out as markdown.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/record.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {

CommandDef build_export() {
  return command("export", "Write the conversations out as markdown, one after the other",
                 {
                     Arg::positional("document").help(
                         "Document to export, by id or path. Omit it to export a whole session"),
                     Arg::option("session").short_name('s'),
                     Arg::option("out").short_name('o').kind(ValueKind::Path).help(
                         "Write to this file instead of printing"),
                     Arg::flag("include_resolved").help("Include resolved threads"),
                 });
}

// Options left out stay empty. Whether `out` is set later decides between printing the markdown
// and writing a file.
ExportArgs parse_export_args(Matches& m) {
  ExportArgs args;
  args.document = take_optional(m, "document");
  args.session = take_optional(m, "session");
  args.out = take_optional_path(m, "out");
  args.include_resolved = take_flag(m, "include_resolved");
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// Creates or replaces the file whole (a reader never sees half an export), with the
// permissions a new file of the user's gets; fails "writing <path>: <the system's reason>".
void write_text_file(const std::filesystem::path& path, std::string_view text) {
  const auto failure = fs::replace_file(path, text, {.mode = 0666, .exact_mode = false});
  // replace_file reports a failure as a value, which is turned into an Error here so that
  // run_export stops before it prints its summary.
  if (failure) throw Error("writing " + path.string() + ": " + std::strerror(failure->error_number));
}

}  // namespace

json::value export_params(const ExportArgs& args) {
  return record::to_value(
      model::ExportParams{.document = args.document, .session = args.session, .include_resolved = args.include_resolved});
}

void run_export(client::ServerConnection& connection, const ExportArgs& args) {
  json::value answer = client::send_request(connection, methods::comment_export.name, export_params(args));
  const json::object* object = answer.if_object();
  // An answer that is no object counts as empty markdown.
  std::string markdown = object != nullptr ? text_of(object->if_contains("markdown")) : "";
  if (!args.out) {
    // Without an output file the markdown itself is the output, byte for byte, with no JSON and no
    // added line feed.
    std::fwrite(markdown.data(), 1, markdown.size(), stdout);
    std::fflush(stdout);
    return;
  }
  // The file comes before the summary: if writing throws, nothing on standard output claims an
  // export took place.
  write_text_file(*args.out, markdown);
  json::object summary;
  // The path is given in absolute form, so it still names the file for a reader working in another
  // folder.
  summary["path"] = absolute_text(*args.out);
  const json::value* threads = object != nullptr ? object->if_contains("threads") : nullptr;
  // The `threads` value is copied from the answer as it stands, and is null when the answer has
  // none, so the key is present in every summary.
  summary["threads"] = threads != nullptr ? *threads : json::value(nullptr);
  print_json(summary);
}

}  // namespace zenip::cli::arms
