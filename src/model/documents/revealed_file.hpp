#pragma once
// The answer of `resource.open` and `page.reveal`: the file the server opened, or
// showed in the file manager. Only written.
#include <string>

#include "core/record.hpp"

namespace zenip::model {

struct RevealedFile {
  std::string file;  // as the file system spells it
  bool operator==(const RevealedFile&) const = default;
};
const record::Struct& describe(record::Tag<RevealedFile>);

}  // namespace zenip::model

// Its codec is made in model/documents/revealed_file.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RevealedFile);
