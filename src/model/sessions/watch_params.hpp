#pragma once
// Parameter and result records of the watch methods `watch.list` and `watch.remove`
// (`watch.add` reads WatchAddParams, model/decoded/decoded.hpp), and the answers of all three.
// `caller` is the calling process's identity; left out it is the empty identity, null
// is refused. Each reads from an object by key or from an array by position.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/sessions/watch.hpp"

namespace zenip::model {

// `watch.list` (ListParams).
struct WatchListParams {
  std::optional<std::string> session;
  bool all = false;
  AgentIdentity caller;
  std::optional<std::string> as;
  bool operator==(const WatchListParams&) const = default;
};
const record::Struct& describe(record::Tag<WatchListParams>);

// `watch.remove` (RemoveParams).
struct WatchRemoveParams {
  std::string id;
  bool operator==(const WatchRemoveParams&) const = default;
};
const record::Struct& describe(record::Tag<WatchRemoveParams>);

// The answer of `watch.add`: the session's id, the new watch, and a hint when the
// caller is no agent of the session (written as null otherwise).
struct WatchAddResult {
  std::string session;
  Watch watch;
  std::optional<std::string> hint;
  bool operator==(const WatchAddResult&) const = default;
};
const record::Struct& describe(record::Tag<WatchAddResult>);

// The answer of `watch.list`: the session's name and the watches listed.
struct WatchListResult {
  std::string session;
  std::vector<Watch> watches;
  bool operator==(const WatchListResult&) const = default;
};
const record::Struct& describe(record::Tag<WatchListResult>);

// The answer of `watch.remove`.
struct WatchRemoveResult {
  Watch removed;
  bool operator==(const WatchRemoveResult&) const = default;
};
const record::Struct& describe(record::Tag<WatchRemoveResult>);

}  // namespace zenip::model

// Their codecs are made in model/sessions/watch_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WatchListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WatchRemoveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WatchAddResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WatchListResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::WatchRemoveResult);
