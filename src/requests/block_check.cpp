// The check of an `http` block.
#include "requests/block_check.hpp"

#include <array>
#include <set>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "format/chars.hpp"
#include "requests/environments.hpp"
#include "requests/request_file.hpp"
#include "requests/variables.hpp"

namespace zenip::requests {
namespace {

namespace stdfs = std::filesystem;
using model::Diagnostic;
using model::Severity;

// Matching is byte for byte, so a method that arrives here in lower case, such as "get", is
// reported as unknown.
constexpr std::array<std::string_view, 9> known_methods = {"GET",   "PUT",    "POST",    "HEAD",   "PATCH",
                                                            "TRACE", "DELETE", "OPTIONS", "CONNECT"};

bool is_known_method(std::string_view method) {
  for (auto known : known_methods) {
    if (known == method) return true;
  }
  return false;
}

// The request file the block's properties name, relative to the book's folder.
std::optional<stdfs::path> named_request_file(const std::optional<json::value>& properties, const stdfs::path& root) {
  // Properties that are absent, not an object, or without a string under "file" all give nothing,
  // and the check then searches from the block's own folder.
  if (!properties || !properties->is_object()) return std::nullopt;
  const json::value* file = properties->get_object().if_contains("file");
  if (file == nullptr || !file->is_string()) return std::nullopt;
  return root / std::string_view(file->get_string());
}

// Quoted first arguments of `global.set(` and `variables.set(` calls.
std::set<std::string, std::less<>> names_set_by_scripts(std::string_view text) {
  std::set<std::string, std::less<>> names;
  // This is a plain text search, not a script parse: client.global.set("token", x) yields token,
  // and so does the same call inside a comment. The whole block is scanned, so a name set by one
  // request's script counts for the lines of every request.
  for (std::string_view call : {std::string_view("global.set("), std::string_view("variables.set(")}) {
    for (std::size_t at = text.find(call); at != std::string_view::npos; at = text.find(call, at + 1)) {
      std::string_view rest = format::trim_start(text.substr(at + call.size()));
      // An argument that is not a quoted literal names nothing that can be read from the text, so
      // the call is passed over.
      if (rest.empty() || (rest[0] != '"' && rest[0] != '\'' && rest[0] != '`')) continue;
      std::size_t close = rest.find(rest[0], 1);
      if (close == std::string_view::npos) continue;
      names.emplace(rest.substr(1, close - 1));
    }
  }
  return names;
}

bool is_comment_line(std::string_view line) {
  // Leading blanks are trimmed first, so an indented comment is passed over too, and so are lines
  // that start with "###".
  std::string_view rest = format::trim_start(line);
  return rest.starts_with('#') || rest.starts_with("//");
}

}  // namespace

std::vector<Diagnostic> check_http_block(std::string_view text, const std::optional<json::value>& properties,
                                         const stdfs::path& root, const stdfs::path& folder) {
  auto request_file = named_request_file(properties, root);
  EnvFiles environments = load_http_environments(request_file ? request_file->parent_path() : folder, root);
  HttpFile parsed = parse_http_file(text);

  std::vector<Diagnostic> findings;
  std::unordered_set<std::string> keys;
  for (const auto& request : parsed.requests) {
    if (!is_known_method(request.method))
      findings.push_back({Severity::warning, fmt::format("unknown method {}", request.method), *request.line + 1});
    // The first request with a key is not reported; each later one is, so three requests of one
    // name give two errors. Parser positions count from 0, hence the + 1.
    if (!keys.insert(request.key).second)
      findings.push_back(
          {Severity::error, fmt::format("two requests are named `{}`", request.key), request.start + 1});
  }

  auto set_by_scripts = names_set_by_scripts(text);
  VariableLookup lookup = file_variable_lookup(parsed);
  auto lines = request_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_comment_line(lines[i])) continue;
    // Collected afresh for each line, so a name missing on two lines gives two warnings, each with
    // its own line number. The substituted text itself is dropped.
    MissingNames missing;
    (void)substitute_variables(lines[i], lookup, missing);
    for (const auto& name : missing) {
      if (set_by_scripts.contains(name) || any_environment_has(environments, name)) continue;
      // In a fmt format string a doubled brace prints one brace, so four on each side print two,
      // and the name token comes out as {{token}}.
      findings.push_back({Severity::warning,
                          fmt::format("{{{{{}}}}} is set neither in the block nor in an environment", name),
                          static_cast<std::uint32_t>(i + 1)});
    }
  }
  return findings;
}

}  // namespace zenip::requests
