#pragma once
// A watch an agent set on a page, a block, a page property or a diagram node: the
// server compares the watched object after each change of its document and tells the
// owner when it changed. The session that owns the document keeps its watches.
//
// The target follows from the fields present, in this order: `node` makes a node
// watch (of the document itself when it is one diagram, else of `diagram`, shown on
// `page` when there is one); else `page` with `block` a block, `page` with
// `property` a property, `page` alone the whole page.
#include <cstdint>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

struct Watch {
  ZENIP_RECORD_MEMBERS(Watch);
  std::string id;                    // "w" and the store's watch counter, "w3"
  std::optional<std::string> owner;  // the collaborator that set it; its own changes do not fire it
  std::string document_id;
  std::optional<std::string> page;
  std::optional<std::string> block;
  std::optional<std::string> property;
  std::optional<std::string> diagram;
  std::optional<std::string> node;
  bool once = false;  // ends after it fires the first time
  time::Timestamp created_at;
  std::optional<std::string> content;  // the watched object as last seen
  std::uint32_t fired = 0;
  std::optional<time::Timestamp> fired_at;
  bool operator==(const Watch&) const;
};
const record::Struct& describe(record::Tag<Watch>);

}  // namespace zenip::model

// Their codecs are made in model/sessions/watch.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Watch);
