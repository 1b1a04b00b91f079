#pragma once
// A plugin's manifest, "zenip-plugin.toml": its id, the fences it draws, how to start
// its server half and where its browser half lies, and how the page editor offers each
// fence. read_plugin_manifest reads and checks the manifest of one folder; every key a
// record does not declare is refused, and the first failing check is the one message.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "model/shared/plugin.hpp"

namespace zenip::plugin {

// `[server]`: the program and its arguments, started without a shell in the plugin folder.
struct ServerSpec {
  std::vector<std::string> command;
  bool operator==(const ServerSpec&) const = default;
};
const record::Struct& describe(record::Tag<ServerSpec>);

// `[browser]`: the ES module the page imports, and its style sheet; paths relative to
// the plugin folder.
struct BrowserSpec {
  std::string module;
  std::optional<std::string> style;
  bool operator==(const BrowserSpec&) const = default;
};
const record::Struct& describe(record::Tag<BrowserSpec>);

// The manifest's top table.
struct ManifestFile {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> version;
  std::vector<std::string> fences;
  std::optional<ServerSpec> server;
  std::optional<BrowserSpec> browser;
  std::vector<model::BlockSpec> blocks;
  bool operator==(const ManifestFile&) const = default;
};
const record::Struct& describe(record::Tag<ManifestFile>);

// One plugin known to the system: its manifest and its folder (canonical when it could
// be made so, else as the caller named it).
struct PluginEntry {
  ManifestFile manifest;
  std::filesystem::path dir;
  bool operator==(const PluginEntry&) const = default;
};

// Whether an id is 1 to 32 characters, a lower-case ASCII letter first, then lower-case
// letters, digits and dashes.
bool is_valid_plugin_id(std::string_view id);

// Whether an id is taken by a built-in block kind or by the program's own name.
bool is_reserved_plugin_id(std::string_view id);

// Reads `folder`/zenip-plugin.toml. The error is one text naming the manifest path:
// "cannot read <path>: <why>", "<path>: <TOML reader's text>", the id rule, the
// built-in name rule, or "<path>: server.command is empty".
std::expected<PluginEntry, std::string> read_plugin_manifest(const std::filesystem::path& folder);

}  // namespace zenip::plugin
