#pragma once
// The parameter and result records of the folder methods, shared by the server, the
// command line and the tests.
#include <cstdint>
#include <optional>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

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
