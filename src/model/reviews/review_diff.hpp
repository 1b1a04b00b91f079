#pragma once
// What a review shows of a branch or pull request, file by file as a diff does: the
// changed files, their stretches of changed lines, and each line. Only written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

// What happened to a line: added, deleted, or unchanged context around a change.
enum class RowKind { add, del, same };
const record::Enum& describe(record::Tag<RowKind>);

struct DiffRow {
  RowKind kind = RowKind::same;
  std::optional<std::uint32_t> old;  // none when the line is not in the old version
  std::optional<std::uint32_t> new_;  // written "new"; none when not in the new version
  std::string text;
  bool operator==(const DiffRow&) const = default;
};
const record::Struct& describe(record::Tag<DiffRow>);

struct DiffHunk {
  std::uint32_t old_start = 0;
  std::uint32_t new_start = 0;
  std::string section;  // the header's text after the line numbers; may be empty
  std::vector<DiffRow> rows;
  bool operator==(const DiffHunk&) const = default;
};
const record::Struct& describe(record::Tag<DiffHunk>);

struct DiffFile {
  std::string path;
  std::optional<std::string> old_path;  // when renamed or copied
  std::string status;  // git's one-letter status: M, A, D, R, C, T ...
  std::uint32_t add = 0;
  std::uint32_t del = 0;
  bool binary = false;  // no lines are shown
  bool large = false;   // too large to show
  bool generated = false;
  std::vector<DiffHunk> hunks;
  bool operator==(const DiffFile&) const = default;
};
const record::Struct& describe(record::Tag<DiffFile>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/review_diff.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RowKind);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiffRow);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiffHunk);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiffFile);
