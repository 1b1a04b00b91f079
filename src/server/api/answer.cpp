#include "server/api/answer.hpp"

namespace zenip::server::api {

Error api_error(std::string_view code, std::string_view message) {
  return Error::from_body({std::string(code), std::string(message)});
}

Error api_error_text(std::string_view code, std::string message) {
  return Error::from_body({std::string(code), std::move(message)});
}

Error not_found_error(const Error& failure) { return Error::from_body({"not_found", failure.message()}); }

ErrorBody request_error(const Error& failure) {
  const bool git_missing = failure.body() && failure.body()->code == "git_missing";
  return {git_missing ? "git_missing" : "invalid_request", failure.message()};
}

ErrorBody failure_to_body(const Error& failure) {
  // A ready answer passes unchanged; only git's, whose context names what needed git,
  // keeps the whole chain.
  if (failure.body() && failure.body()->code != "git_missing") return *failure.body();
  return request_error(failure);
}

}  // namespace zenip::server::api
