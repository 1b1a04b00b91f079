#pragma once
// Parameter records of the session methods (create, list, the setting methods, probing
// and revealing an agent's pane), read by the server and written by the command line.
// Each is read by key from an object or by position from an array.
#include <map>
#include <optional>
#include <string>

#include "core/record.hpp"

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

struct SwitchParams {
  std::string target;
  bool on = false;
  bool operator==(const SwitchParams&) const = default;
};
const record::Struct& describe(record::Tag<SwitchParams>);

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

}  // namespace zenip::model

// Their codecs are made in model/session_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionCreateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BriefParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TitleParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SwitchParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProbeParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RevealParams);
