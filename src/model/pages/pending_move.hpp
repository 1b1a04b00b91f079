#pragma once
// A move of a book's files that the server began and has not yet seen through: which
// files or folders it renames and the page keys that follow each rename. Written to
// the home folder before the first rename reaches the disk and removed once the store
// follows, so a start after a power cut knows which renames the store may still miss.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

// One rename of a page file or of a folder with its pages.
struct PlannedRename {
  std::filesystem::path from;
  std::filesystem::path to;
  std::map<std::string, std::string> pages;  // each page key it changes, old to new
  bool operator==(const PlannedRename&) const = default;
};
const record::Struct& describe(record::Tag<PlannedRename>);

// The renames of one move, in the order they are made, in one document.
struct PendingMove {
  std::string document;
  std::vector<PlannedRename> renames;
  bool operator==(const PendingMove&) const = default;
};
const record::Struct& describe(record::Tag<PendingMove>);

}  // namespace zenip::model

// Their codecs are made in model/pages/pending_move.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PlannedRename);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PendingMove);
