#pragma once
// The parameter and result records of the methods on a book's resources (the files
// and links its `[[resources]]` entries list): `resource.open`, `resource.text`,
// `resource.write` and `resource.edit`. A resource is named by its `index` in that list.
#include <cstdint>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

// `resource.open` and `resource.text`.
struct ResourceTargetParams {
  std::string document;
  std::uint64_t index = 0;
  bool operator==(const ResourceTargetParams&) const = default;
};
const record::Struct& describe(record::Tag<ResourceTargetParams>);

// `resource.write`: the whole new text, made from the text of `version`.
struct ResourceWriteParams {
  std::string document;
  std::uint64_t index = 0;
  std::string text;
  std::string version;
  bool operator==(const ResourceWriteParams&) const = default;
};
const record::Struct& describe(record::Tag<ResourceWriteParams>);

// `resource.edit`: lets the human change the resource's text, or takes that back.
struct ResourceEditParams {
  std::string document;
  std::uint64_t index = 0;
  bool edit = false;
  bool operator==(const ResourceEditParams&) const = default;
};
const record::Struct& describe(record::Tag<ResourceEditParams>);

// The answer of `resource.text` and `resource.write`; `conflict`: the write was refused
// because the file changed since `version`, and `text` is what is on disk now.
struct ResourceText {
  std::string text;
  std::string version;
  bool edit = false;
  bool conflict = false;
  bool operator==(const ResourceText&) const = default;
};
const record::Struct& describe(record::Tag<ResourceText>);

// The answer of `resource.edit`: an empty object.
struct ResourceEdited {
  bool operator==(const ResourceEdited&) const = default;
};
const record::Struct& describe(record::Tag<ResourceEdited>);

}  // namespace zenip::model

// Their codecs are made in model/documents/resource_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResourceTargetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResourceWriteParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResourceEditParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResourceText);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResourceEdited);
