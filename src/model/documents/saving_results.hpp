#pragma once
// The answers of the saving methods: a merged save (`page.save`, `block.update`,
// `diagram.save`), a page edited through a method as it now renders (`task.check`,
// `page.property`) and a picture put beside a page (`page.image_copy`, the upload
// route). Only written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/pages/book_outline.hpp"
#include "model/pages/page.hpp"
#include "model/shared/page_property.hpp"

namespace zenip::model {

// The text as written, its hash and how many clashes the merge kept the human's lines in.
struct SaveResult {
  std::string source;
  std::string hash;
  std::uint64_t conflicts = 0;
  bool operator==(const SaveResult&) const = default;
};
const record::Struct& describe(record::Tag<SaveResult>);

// A page after a task box or a property changed: its key (the new one when filing by
// the property moved it), what its front matter and task lists hold now, and its text.
struct PageEditResult {
  std::string page;
  std::vector<PropertyEntry> properties;  // written even when there are none
  std::optional<TaskCount> progress;      // none for a page without tasks
  std::vector<Checklist> checklists;      // written even when there are none
  std::string source;
  std::string hash;
  bool operator==(const PageEditResult&) const = default;
};
const record::Struct& describe(record::Tag<PageEditResult>);

// Why a picture would not be kept as it should: the repository's large-file rules do
// not cover it, and the .gitattributes line that would.
struct PictureWarning {
  std::string message;
  std::string pattern;
  bool operator==(const PictureWarning&) const = default;
};
const record::Struct& describe(record::Tag<PictureWarning>);

// A picture stored beside a page: the `src` its page names it by, where it lies and
// its size in bytes.
struct SavedPicture {
  std::string src;   // "images/<name>"
  std::string path;  // as the file system spells it
  std::uint64_t size = 0;
  std::optional<PictureWarning> warning;
  bool operator==(const SavedPicture&) const = default;
};
const record::Struct& describe(record::Tag<SavedPicture>);

}  // namespace zenip::model

// Their codecs are made in model/documents/saving_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SaveResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PageEditResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PictureWarning);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SavedPicture);
