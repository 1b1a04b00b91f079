#pragma once
// The records of the peek and editor methods: looking at a folder or a file of a
// project (in the working tree, at a commit or on a branch), the branches of its
// repository, following a branch link, and opening a file in the project's editor.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

struct PeekBrowseParams {
  std::filesystem::path root;
  std::filesystem::path dir;
  std::optional<std::string> at;  // a commit, branch or other revision
  bool operator==(const PeekBrowseParams&) const = default;
};
const record::Struct& describe(record::Tag<PeekBrowseParams>);

struct PeekFileParams {
  std::filesystem::path root;
  std::filesystem::path path;
  std::optional<std::string> at;
  bool operator==(const PeekFileParams&) const = default;
};
const record::Struct& describe(record::Tag<PeekFileParams>);

struct PeekBranchesParams {
  std::filesystem::path root;
  bool operator==(const PeekBranchesParams&) const = default;
};
const record::Struct& describe(record::Tag<PeekBranchesParams>);

struct PeekSwitchParams {
  std::filesystem::path root;
  std::optional<std::filesystem::path> path;
  std::string branch;
  bool operator==(const PeekSwitchParams&) const = default;
};
const record::Struct& describe(record::Tag<PeekSwitchParams>);

struct PeekLinkParams {
  std::string document;  // id or path
  std::string link;      // "branch:..."
  bool open = false;     // also read the linked file
  bool operator==(const PeekLinkParams&) const = default;
};
const record::Struct& describe(record::Tag<PeekLinkParams>);

struct FolderEntry {
  std::string name;
  bool folder = false;
  bool operator==(const FolderEntry&) const = default;
};
const record::Struct& describe(record::Tag<FolderEntry>);

struct FolderListing {
  std::filesystem::path dir;
  std::vector<FolderEntry> entries;  // at most 2000: folders first, then by lower-cased name
  std::uint64_t more = 0;            // entries left out
  bool operator==(const FolderListing&) const = default;
};
const record::Struct& describe(record::Tag<FolderListing>);

// A file or folder as the peek shows it; exactly one of `text` and `withheld`.
struct FilePeek {
  std::filesystem::path root;
  std::string kind;  // the project's kind; chooses the editor
  std::filesystem::path path;
  std::uint64_t size = 0;
  std::optional<std::string> text;
  std::optional<std::string> withheld;  // "folder", "large" or "binary"
  std::vector<FolderListing> folders;   // from the project root down
  std::optional<std::string> at;        // the commit; none for the working tree
  std::optional<std::string> branch;    // set by peek.switch
  bool operator==(const FilePeek&) const = default;
};
const record::Struct& describe(record::Tag<FilePeek>);

struct PeekBranch {
  std::string name;
  std::string commit;
  std::int64_t date = 0;  // committer date, seconds since 1970
  std::optional<std::filesystem::path> worktree;
  bool operator==(const PeekBranch&) const = default;
};
const record::Struct& describe(record::Tag<PeekBranch>);

struct BranchList {
  std::filesystem::path root;
  std::optional<std::string> current;
  std::vector<PeekBranch> branches;
  bool operator==(const BranchList&) const = default;
};
const record::Struct& describe(record::Tag<BranchList>);

struct LinkPeek {
  std::filesystem::path repo;
  std::optional<std::string> branch;
  std::string path;  // inside the repository, "/"-separated, maybe empty
  std::optional<FilePeek> file;
  bool operator==(const LinkPeek&) const = default;
};
const record::Struct& describe(record::Tag<LinkPeek>);

struct EditorInfoParams {
  std::string kind;
  bool operator==(const EditorInfoParams&) const = default;
};
const record::Struct& describe(record::Tag<EditorInfoParams>);

struct EditorOpenParams {
  std::filesystem::path root;
  std::filesystem::path path;
  std::optional<std::uint32_t> line;
  bool operator==(const EditorOpenParams&) const = default;
};
const record::Struct& describe(record::Tag<EditorOpenParams>);

// The answer of `editor.info` and `editor.open`: the editor's name, its bundle and
// application when it has them, the editor it stands in for, and its icon.
struct EditorEntry {
  std::string name;
  std::optional<std::string> bundle;
  std::optional<std::string> app;  // the application's path, as UTF-8 text
  std::optional<std::string> instead_of;
  std::optional<std::string> icon;  // data:image/png;base64,...
  bool operator==(const EditorEntry&) const = default;
};
const record::Struct& describe(record::Tag<EditorEntry>);

}  // namespace zenip::model

// Their codecs are made in model/documents/peek.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekBrowseParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekFileParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekBranchesParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekSwitchParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekLinkParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FolderListing);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FilePeek);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekBranch);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BranchList);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LinkPeek);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EditorInfoParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EditorOpenParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EditorEntry);
