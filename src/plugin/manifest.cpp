/*
 * Reads a plugin folder's manifest into a checked entry or returns a text saying what is wrong
 * with it. The way leads from file text through TOML to a typed record and then to rules on its
 * values; the first failure ends it, so later checks can rely on the earlier ones. Errors thrown
 * while reading the file become returned texts here.
 */
#include "plugin/manifest.hpp"

#include <fmt/format.h>

#include <array>
#include <system_error>

#include "config/toml.hpp"
#include "config/toml_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "plugin/page_walk.hpp"

namespace zenip::plugin {

using namespace record;

const Struct& describe(Tag<ServerSpec>) {
  // `refuse_unknown` turns a misspelt key into an error instead of letting it pass unnoticed.
  static const Struct s = structure("ServerSpec", {field<&ServerSpec::command>("command")}, {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<BrowserSpec>) {
  static const Struct s = structure("BrowserSpec",
                                    {
                                        field<&BrowserSpec::module>("module"),
                                        field<&BrowserSpec::style>("style"),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<ManifestFile>) {
  using M = ManifestFile;
  // `fences` and `blocks` may be left out and are then empty.
  static const Struct s = structure("ManifestFile",
                                    {
                                        field<&M::id>("id"),
                                        field<&M::name>("name"),
                                        field<&M::description>("description"),
                                        field<&M::version>("version"),
                                        field<&M::fences>("fences", defaulted),
                                        field<&M::server>("server"),
                                        field<&M::browser>("browser"),
                                        field<&M::blocks>("blocks", defaulted),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

namespace {

// Plain ASCII ranges, so the result does not depend on the locale.
bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

std::expected<std::string, std::string> read_manifest_text(const std::filesystem::path& path) {
  std::string text;
  try {
    text = fs::read_file(path);
  } catch (const Error& error) {
    const auto& causes = error.chain();
    // Shows the last entry of the error's chain, or its own text when the chain is empty.
    return std::unexpected(fmt::format("cannot read {}: {}", path.string(), causes.empty() ? error.what() : causes.back()));
  }
  if (!text::is_valid_utf8(text)) {
    return std::unexpected(fmt::format("cannot read {}: stream did not contain valid UTF-8", path.string()));
  }
  return text;
}

}  // namespace

bool is_valid_plugin_id(std::string_view id) {
  // The empty test must come first, since `front()` on an empty view is undefined. "cards2"
  // passes, "2cards" and "Cards" do not.
  if (id.empty() || id.size() > 32 || !is_lower_letter(id.front())) return false;
  for (char c : id) {
    if (!is_lower_letter(c) && !is_digit_char(c) && c != '-') return false;
  }
  return true;
}

bool is_reserved_plugin_id(std::string_view id) {
  // The 11 ids of builtin_block_descriptions and "zenip"; a new built-in kind needs its id here
  // and a larger array size.
  static constexpr std::array<std::string_view, 12> reserved = {"http",  "view",   "zenip",   "figma",
                                                                "queue", "setup",  "embed",   "github",
                                                                "mermaid", "glossary", "progress", "questions"};
  for (auto name : reserved) {
    if (name == id) return true;
  }
  return false;
}

std::expected<PluginEntry, std::string> read_plugin_manifest(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / plugin_manifest_name;
  const std::string shown = path.string();
  auto text = read_manifest_text(path);
  if (!text) return std::unexpected(text.error());
  auto parsed = toml::parse(*text);
  // A parse error is carried over into `manifest`, so bad TOML and a wrong record are reported by
  // the same branch below.
  std::expected<ManifestFile, toml::ReadError> manifest =
      parsed ? toml::read_record<ManifestFile>(*parsed) : std::unexpected(parsed.error());
  if (!manifest) {
    toml::ReadError error = std::move(manifest.error());
    // Works on the manifest's text and must run before `display` forms the message.
    toml::finish_error(error, *text);
    return std::unexpected(fmt::format("{}: {}", shown, toml::display(error)));
  }
  // The form is checked before the reserved names: "HTTP" is reported as badly written, "http" as
  // built in.
  if (!is_valid_plugin_id(manifest->id)) {
    return std::unexpected(fmt::format(
        "{}: the id `{}` must be lower case letters, digits and dashes, starting with a letter", shown, manifest->id));
  }
  if (is_reserved_plugin_id(manifest->id)) {
    return std::unexpected(fmt::format("{}: `{}` is a built-in plugin", shown, manifest->id));
  }
  // A manifest without a server part passes; one that has it must name a command.
  if (manifest->server && manifest->server->command.empty()) {
    return std::unexpected(fmt::format("{}: server.command is empty", shown));
  }
  std::error_code error;
  // Resolving the folder gives one `dir` however it was reached, which the trust check and the
  // render key in host.cpp build on. If that fails, the folder is kept as given.
  auto canonical = fs::canonical(folder, error);
  return PluginEntry{std::move(*manifest), error ? folder : canonical};
}

}  // namespace zenip::plugin
