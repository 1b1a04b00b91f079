#pragma once
// A request's parameters as the catalogue says its method reads them: the record given
// must be the entry's parameter record, or the call does not compile.
//
//   request_params(methods::session_title, model::TitleParams{...});   // builds
//   request_params(methods::session_title, model::TargetParams{...});  // does not
#include <concepts>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {

template <class Entry, class Params>
  requires std::same_as<typename Entry::Params, Params>
json::value request_params(const Entry&, const Params& params) {
  return record::to_value(params);
}

}  // namespace zenip::cli
