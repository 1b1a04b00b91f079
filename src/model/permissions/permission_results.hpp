#pragma once
// The answers of the permission methods, and of `comment.deliver`, with which the
// human lets a thread's held-back replies through.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "model/shared/permission.hpp"

namespace zenip::model {

// `permission.ask` once its wait ended: `handled` false, without a request, when no
// attached agent asked or the caller went away.
struct PermissionAskResult {
  bool handled = false;
  std::optional<PermissionRequest> request;
  bool operator==(const PermissionAskResult&) const = default;
};
const record::Struct& describe(record::Tag<PermissionAskResult>);

// `permission.list`: a session's open requests.
struct PermissionListResult {
  std::vector<PermissionRequest> permissions;
  bool operator==(const PermissionListResult&) const = default;
};
const record::Struct& describe(record::Tag<PermissionListResult>);

// `permission.decide` and `permission.withdraw`: the request as it is now, null when
// there was none to decide or take back.
struct PermissionRequestResult {
  std::optional<PermissionRequest> request;
  bool operator==(const PermissionRequestResult&) const = default;
};
const record::Struct& describe(record::Tag<PermissionRequestResult>);

// `comment.deliver`: the thread and how many held-back replies were let through.
struct DeliverResult {
  Comment comment;
  std::uint64_t delivered = 0;
  bool operator==(const DeliverResult&) const = default;
};
const record::Struct& describe(record::Tag<DeliverResult>);

}  // namespace zenip::model

// Their codecs are made in model/permissions/permission_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionAskResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionListResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionRequestResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DeliverResult);
