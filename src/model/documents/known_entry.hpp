#pragma once
// The short form of a list entry the caller already holds. A caller of `document.get`
// or `session.list` may say which entries it holds (`known`: id to fingerprint); each
// entry of the answer then carries its fingerprint ("v", 16 hex digits), and one whose
// fingerprint the caller named comes back as this stub alone:
//   {"id":"c1","v":"0123456789abcdef","same":true}
// The lists' entries are the union of the stub and the whole entry (model/documents/document.hpp's
// CommentEntry, model/sessions/session_params.hpp's SessionEntry); server/api/frame.hpp fills them.
#include <string>

#include "core/record.hpp"

namespace zenip::model {

struct KnownEntry {
  std::string id;
  std::string v;
  bool same = true;
  bool operator==(const KnownEntry&) const = default;
};
// Refuses other keys, so that a whole entry never reads as a stub.
const record::Struct& describe(record::Tag<KnownEntry>);

}  // namespace zenip::model

ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::KnownEntry);
