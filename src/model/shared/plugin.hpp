#pragma once
// What the system knows of plugins and what a plugin drew. A fenced block whose
// language a plugin claims is drawn by the plugin's server half; the host answers
// with a PluginRender. PluginInfo and BlockSpec describe the plugins for the pages
// and for `plugin.list`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/diagram.hpp"

namespace zenip::model {

// One kind of block a plugin draws. Also an entry of a manifest's `[[blocks]]`,
// which must name its fence and may hold no other keys than these five.
struct BlockSpec {
  std::string fence;  // the word after the opening backticks
  std::optional<std::string> title;
  std::optional<std::string> summary;
  std::optional<std::string> usage;
  std::optional<std::string> example;
  bool operator==(const BlockSpec&) const = default;
};
const record::Struct& describe(record::Tag<BlockSpec>);

// One plugin; only written.
struct PluginInfo {
  std::string id;  // from its manifest
  std::string name;
  std::optional<std::string> version;
  std::optional<std::string> description;
  std::vector<std::string> fences;
  std::vector<std::string> extensions;  // without the dot: "mmd"
  bool builtin = false;
  std::optional<std::string> module;  // the browser half's module
  std::optional<std::string> style;   // the browser half's style sheet
  bool server = false;                // has a server half that draws blocks
  std::optional<std::filesystem::path> dir;
  std::vector<BlockSpec> blocks;
  bool operator==(const PluginInfo&) const = default;
};
const record::Struct& describe(record::Tag<PluginInfo>);

// Where a listed plugin comes from.
enum class PluginOrigin { builtin, installed, book };
const record::Enum& describe(record::Tag<PluginOrigin>);

// An entry of the `plugin.list` answer: `origin`, then the plugin's keys.
struct PluginListEntry {
  PluginOrigin origin = PluginOrigin::builtin;
  PluginInfo plugin;
  bool operator==(const PluginListEntry&) const = default;
};
const record::Struct& describe(record::Tag<PluginListEntry>);

// The plugins a book may draw with, and their problems.
struct PluginList {
  std::vector<PluginListEntry> plugins;
  std::vector<Diagnostic> problems;
  bool operator==(const PluginList&) const = default;
};
const record::Struct& describe(record::Tag<PluginList>);

// The answer of `plugin.list`: the list, its problems (the book file's warnings first,
// written even when there are none) and, with a book, the book's folder.
struct PluginListing {
  std::vector<PluginListEntry> plugins;
  std::vector<Diagnostic> problems;
  std::optional<std::string> book;  // as the file system spells it
  bool operator==(const PluginListing&) const = default;
};
const record::Struct& describe(record::Tag<PluginListing>);

// A part of a drawn block a human can comment on; a block anchor's `part` names it
// by its key. Read from a plugin's answer.
struct PluginPart {
  std::string key;
  std::string label;
  bool operator==(const PluginPart&) const = default;
};
const record::Struct& describe(record::Tag<PluginPart>);

// The drawing of one plugin block; only written.
struct PluginRender {
  std::string plugin;  // the plugin's id
  std::string lang;    // the block's fence language
  std::string source;  // the block's body as the page holds it
  std::optional<std::string> html;
  std::optional<json::value> data;  // for the browser half, passed on unchanged
  std::vector<PluginPart> parts;
  std::vector<Diagnostic> diagnostics;
  std::optional<std::string> module;
  std::optional<std::string> error;  // why the block could not be drawn
  std::optional<std::string> trust;  // set while the book's plugins are not trusted
  bool operator==(const PluginRender&) const = default;
};
const record::Struct& describe(record::Tag<PluginRender>);

}  // namespace zenip::model

// Their codecs are made in model/shared/plugin.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BlockSpec);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginInfo);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginOrigin);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginListEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginList);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginListing);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginPart);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PluginRender);
