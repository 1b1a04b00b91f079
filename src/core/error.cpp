/*
 * Builds errors whose joined_ text is kept in step with chain_: each change to the chain is
 * followed by join(), so message() and what() hand out a finished string.
 */
#include "core/error.hpp"

#include <boost/json/value.hpp>
#include <cstring>
#include <new>

namespace zenip {

Error::Error(std::string message) {
  chain_.push_back(std::move(message));
  join();
}

Error::Error(std::string context, const Error& cause) : Error(cause.context(std::move(context))) {}

Error::Error(const Error& other) = default;
Error::Error(Error&& other) noexcept = default;
Error& Error::operator=(const Error& other) = default;
Error& Error::operator=(Error&& other) noexcept = default;
Error::~Error() = default;

Error Error::from_body(ErrorBody body) {
  Error error(body.message);
  error.body_ = std::move(body);
  return error;
}

Error Error::from_json(const boost::json::value& value) {
  Error error("error");
  if (value.is_object()) {
    if (auto* message = value.as_object().if_contains("message"); message && message->is_string()) {
      error = Error(std::string(message->as_string()));
    }
  }
  // Set last, because the assignment above would replace json_ with the new error's empty one.
  error.json_ = std::make_shared<const boost::json::value>(value);
  return error;
}

Error Error::from_errno(int error_number) { return Error(std::strerror(error_number)); }

Error Error::context(std::string context) const& {
  // The copy keeps body_ and json_, so wrapping loses neither; a chain of "b" given the context
  // "a" joins to "a: b".
  Error wrapped = *this;
  wrapped.chain_.insert(wrapped.chain_.begin(), std::move(context));
  wrapped.join();
  return wrapped;
}

void Error::join() {
  joined_.clear();
  for (const auto& part : chain_) {
    if (!joined_.empty()) joined_ += ": ";
    joined_ += part;
  }
}

Error current_error() {
  try {
    // Rethrowing with no exception in flight ends the program. The first matching handler wins, so
    // the narrower types stand before std::exception.
    throw;
  } catch (const Error& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return Error("out of memory");
  } catch (const std::exception& error) {
    return Error(error.what());
  } catch (...) {
    return Error("unknown failure");
  }
}

}  // namespace zenip
