#pragma once
// A file sent with a message. The server keeps its own copy in the home folder's
// `attachments` folder; the store lists every attachment once, and messages and
// marked pictures of references hold copies of their records.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

struct Attachment {
  std::string id;              // "a" and the store's attachment counter, "a12"
  std::string name;            // the cleaned file name shown for it
  std::filesystem::path path;  // the server's copy: <16 hex digits of FNV-1a>-<name>
  std::string mime;            // media type; application/octet-stream when unknown
  std::uint64_t size = 0;      // length in bytes
  bool operator==(const Attachment&) const = default;
};
const record::Struct& describe(record::Tag<Attachment>);

// `attachment.add`: the file to copy, by an absolute path (the command line makes
// relative paths absolute first). Read as a path: one holding NUL is refused.
struct AttachParams {
  std::filesystem::path path;
  bool operator==(const AttachParams&) const = default;
};
const record::Struct& describe(record::Tag<AttachParams>);

}  // namespace zenip::model

// Their codecs are made in model/shared/attachment.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Attachment);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AttachParams);
