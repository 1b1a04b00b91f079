#pragma once
// Parameter records of the push methods: `comment.deliver`, with which the human lets
// a thread's held-back replies through. Read from an object by key or from an array by
// position.
#include <string>

#include "core/record.hpp"

namespace zenip::model {

struct DeliverParams {
  std::string comment;  // the thread
};
const record::Struct& describe(record::Tag<DeliverParams>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/push_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DeliverParams);
