#pragma once
// References of messages and what goes with them: a message's text writes [1], [2],
// and each number stands for one or more `Reference` records naming a page, a
// diagram, a file of a project or another message, and an `Anchor` inside it.
//
// Also here: the entries of a conversation's context (`ContextEntry`) and the form in
// which callers describe the references of a message they add (`RefInput`), two
// unions without a tag whose form follows from the keys a value holds.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "model/shared/anchor.hpp"
#include "model/shared/attachment.hpp"

namespace zenip::model {

// A block next to the referenced place.
struct Neighbour {
  std::string key;
  std::string text;
  bool operator==(const Neighbour&) const = default;
};
const record::Struct& describe(record::Tag<Neighbour>);

// A place in a page's text: a block, its line, and what identifies it.
struct Position {
  std::string block{};  // "architektur/2"
  std::uint32_t line = 0;
  std::optional<std::string> text{};  // found again when the anchor has neither quote nor excerpt
  std::optional<Neighbour> before{};
  std::optional<Neighbour> after{};
  bool operator==(const Position&) const = default;
};
const record::Struct& describe(record::Tag<Position>);

// A file of a project; `path` lies inside `root`.
struct FileRef {
  std::filesystem::path root;
  std::string kind;  // as project detection names it: node, gradle, ..., other
  std::filesystem::path path;
  std::optional<std::string> branch;
  bool operator==(const FileRef&) const = default;
};
const record::Struct& describe(record::Tag<FileRef>);

struct Reference {
  std::uint32_t n = 0;  // the number in the message's text; shared by a selection's parts
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  Anchor anchor;
  // The rarely present parts are held on the heap: a reference stands in every message.
  Boxed<Position> position;
  Boxed<Attachment> marked;  // the picture with the marks drawn in
  Boxed<FileRef> file;
  bool excerpt = false;  // show the lines the way a diff does, not as a chip
  bool operator==(const Reference&) const;
};
const record::Struct& describe(record::Tag<Reference>);

// ---- a conversation's context

struct ContextPage {
  std::string page;  // a page id of the document's book
  bool operator==(const ContextPage&) const = default;
};
const record::Struct& describe(record::Tag<ContextPage>);

struct ContextDiagram {
  std::string diagram;  // a diagram opened as a document of its own, by file name
  bool operator==(const ContextDiagram&) const = default;
};
const record::Struct& describe(record::Tag<ContextDiagram>);

// Written as an object with its one key; read as the first form that fits.
using ContextEntry = std::variant<ContextPage, ContextDiagram>;
const record::Union& describe(record::Tag<ContextEntry>);

// ---- how a caller describes one reference of a message it adds

// One page with one or more anchors, all under one number.
struct RefSelection {
  std::string page;
  std::vector<Anchor> anchors;
  bool operator==(const RefSelection&) const = default;
};
const record::Struct& describe(record::Tag<RefSelection>);

// One place of any kind.
struct RefPlace {
  std::optional<std::uint32_t> n;  // none: the server numbers it
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  Anchor anchor = AnchorDocument{};  // absent: the whole document
  std::optional<std::string> marked;  // id of the attachment with the marks drawn in
  std::optional<std::filesystem::path> file;
  std::optional<std::filesystem::path> root;
  std::optional<std::string> branch;
  bool excerpt = false;
  bool operator==(const RefPlace&) const = default;
};
const record::Struct& describe(record::Tag<RefPlace>);

using RefInput = std::variant<RefSelection, RefPlace>;
const record::Union& describe(record::Tag<RefInput>);

}  // namespace zenip::model

namespace zenip::record {
// Both unions read objects only. A reference input that holds `anchors` is meant as a
// selection: when it is not a valid one (a bad anchor, no page) or carries keys of a
// single place beside it, it is refused instead of becoming some other reference.
template <>
const Codec& codec_of<model::ContextEntry, detail::Flavor::plain>();
template <>
const Codec& codec_of<model::RefInput, detail::Flavor::plain>();
}  // namespace zenip::record

// Their codecs are made in model/shared/reference.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Neighbour);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Position);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FileRef);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Reference);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ContextPage);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ContextDiagram);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ContextEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RefSelection);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RefPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RefInput);
