#pragma once
// Parameter records of the session methods (create, list, the setting methods, probing
// and revealing an agent's pane), read by the server and written by the command line.
// Each is read by key from an object or by position from an array.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "model/documents/document.hpp"
#include "model/sessions/session.hpp"

namespace zenip::model {

struct SessionCreateParams {
  std::optional<std::string> name;
  std::optional<std::string> cwd;
  std::optional<std::string> brief;
  bool operator==(const SessionCreateParams&) const = default;
};
const record::Struct& describe(record::Tag<SessionCreateParams>);

struct SessionListParams {
  bool include_closed = false;
  std::optional<std::map<std::string, std::string>> known;
  bool operator==(const SessionListParams&) const = default;
};
const record::Struct& describe(record::Tag<SessionListParams>);

struct BriefParams {
  std::string target;
  std::optional<std::string> brief;
  bool operator==(const BriefParams&) const = default;
};
const record::Struct& describe(record::Tag<BriefParams>);

struct TitleParams {
  std::string target;
  std::optional<std::string> title;
  bool operator==(const TitleParams&) const = default;
};
const record::Struct& describe(record::Tag<TitleParams>);

struct AutoSendParams {
  std::string target;
  bool on = false;
  bool operator==(const AutoSendParams&) const = default;
};
const record::Struct& describe(record::Tag<AutoSendParams>);

struct ProbeParams {
  std::optional<std::string> target;
  std::optional<std::string> name;
  bool operator==(const ProbeParams&) const = default;
};
const record::Struct& describe(record::Tag<ProbeParams>);

struct RevealParams {
  std::optional<std::string> target;
  std::optional<std::string> name;
  bool operator==(const RevealParams&) const = default;
};
const record::Struct& describe(record::Tag<RevealParams>);

// The answer of the session methods: the session's stored form, then these keys.
struct SessionResult {
  Session session;
  // While the flag `wait_conditions` is on: how many threads of the documents below
  // stand in each status group ("needs", "quiet", "working", "waiting", "open");
  // groups without threads are left out, and so is the whole map when it is empty.
  // Written right after the session's keys.
  std::map<std::string, std::uint64_t> status_groups;
  std::string url;                         // "{base}/s/{id}"
  std::vector<Document> documents;  // the session's documents that are not closed
  std::uint64_t open_comments = 0;
  std::uint64_t unread_comments = 0;
  std::uint64_t listeners = 0;
  std::uint64_t cursor = 0;
  bool operator==(const SessionResult&) const = default;
};
const record::Struct& describe(record::Tag<SessionResult>);

// A session of `session.list`'s answer, with its fingerprint when the caller asked with
// `known` (model/documents/known_entry.hpp; the fingerprint leaves out `cursor` and `listeners`,
// which change without the session changing), else without.
struct ListedSession {
  SessionResult entry;
  std::optional<std::string> v;
  bool operator==(const ListedSession&) const = default;
};
const record::Struct& describe(record::Tag<ListedSession>);
// The session, or the stub of one the caller holds unchanged.
using SessionEntry = std::variant<KnownEntry, ListedSession>;
const record::Union& describe(record::Tag<SessionEntry>);

}  // namespace zenip::model

// Their codecs are made in model/sessions/session_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionCreateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ListedSession);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BriefParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TitleParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AutoSendParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProbeParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RevealParams);
