#pragma once
// The parameter and result records of the folder methods, shared by the server, the
// command line and the tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

// `folder.create`: a new folder with its title, at the top of the book or in `parent`.
struct FolderCreateParams {
  std::string document;
  std::optional<std::string> parent;
  std::string title;
  bool operator==(const FolderCreateParams&) const = default;
};
const record::Struct& describe(record::Tag<FolderCreateParams>);

// `folder.title`: the name the page list shows.
struct FolderTitleParams {
  std::string document;
  std::string folder;
  std::string title;
  bool operator==(const FolderTitleParams&) const = default;
};
const record::Struct& describe(record::Tag<FolderTitleParams>);

// `folder.facts`, `folder.archive`, `folder.restore`, `folder.delete`,
// `folder.delete_archived`: one folder of the book or of its archive.
struct FolderTargetParams {
  std::string document;
  std::string folder;
  bool operator==(const FolderTargetParams&) const = default;
};
const record::Struct& describe(record::Tag<FolderTargetParams>);

// `folder.move`: into another folder (none, "" or "/": the top), before a page or a
// folder among the new siblings.
struct FolderMoveParams {
  std::string document;
  std::string folder;
  std::optional<std::string> into;
  std::optional<std::string> before;
  std::optional<std::string> before_section;
  bool operator==(const FolderMoveParams&) const = default;
};
const record::Struct& describe(record::Tag<FolderMoveParams>);

// `folder.rename_dir`: a new name on disk in the same parent.
struct FolderNameParams {
  std::string document;
  std::string folder;
  std::string name;
  bool operator==(const FolderNameParams&) const = default;
};
const record::Struct& describe(record::Tag<FolderNameParams>);

// `folder.favorite`: the folder's star on or off.
struct FolderFavoriteParams {
  std::string document;
  std::string folder;
  bool favorite = false;
  bool operator==(const FolderFavoriteParams&) const = default;
};
const record::Struct& describe(record::Tag<FolderFavoriteParams>);

// One value of zenip.toml that names a folder, and what a move makes of it.
struct FolderEntryChange {
  std::string key;
  std::string from;
  std::string to;
  bool operator==(const FolderEntryChange&) const = default;
};
const record::Struct& describe(record::Tag<FolderEntryChange>);

// `folder.facts`: what a step on the folder would touch.
struct FolderFacts {
  std::string folder;
  std::string title;
  std::uint64_t pages = 0;
  std::uint64_t links = 0;
  std::uint64_t threads = 0;
  std::vector<FolderEntryChange> entries;
  bool titled = false;
  bool operator==(const FolderFacts&) const = default;
};
const record::Struct& describe(record::Tag<FolderFacts>);

// `folder.undo`: the token a folder step or a page move answered.
struct FolderUndoParams {
  std::string token;
  bool operator==(const FolderUndoParams&) const = default;
};
const record::Struct& describe(record::Tag<FolderUndoParams>);

// What a folder step did: the folder's key, its title, how many pages, links and
// conversations it moved or rewrote, and the token that takes it back.
struct FolderResult {
  std::string folder;
  std::string title;
  std::uint64_t pages = 0;
  std::uint64_t links = 0;
  std::uint64_t threads = 0;
  std::optional<std::string> undo;
  bool operator==(const FolderResult&) const = default;
};
const record::Struct& describe(record::Tag<FolderResult>);

}  // namespace zenip::model

// Their codecs are made in model/pages/folder_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderCreateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderTitleParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderTargetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderMoveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderNameParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderFavoriteParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderEntryChange);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderFacts);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderUndoParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderResult);
