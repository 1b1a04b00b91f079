#pragma once
// How a method's outcome becomes its answer. A handler fails by throwing a
// zenip::Error; the dispatcher turns it into the reply's `error`:
//   - an Error that carries an ErrorBody (api_error, api_error_text, not_found_error,
//     read_params' "invalid_params", write_entry_result's "internal") is answered as it is;
//   - any other Error is a failed change: `invalid_request` with the whole chain
//     joined by ": " (`git_missing` when the failure says git is missing).
// read_params and write_entry_result are the frame around a typed handler: the record
// of the method is read from the params (null reads as {}; objects by key, arrays by
// position), and the handler's result record is written into a JSON value, checked
// when it compiles against the result record the method's catalogue entry names.
#include <string>
#include <string_view>
#include <type_traits>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"

namespace zenip::server::api {

// An error answered with exactly this code and message.
Error api_error(std::string_view code, std::string_view message);
Error api_error_text(std::string_view code, std::string message);
// A failed lookup: `not_found` with the failure's whole chain.
Error not_found_error(const Error& failure);
// A failed change: `git_missing` or `invalid_request` with the failure's chain.
ErrorBody request_error(const Error& failure);
// What the dispatcher answers for any failure a handler threw.
ErrorBody failure_to_body(const Error& failure);

// Reads the method's parameter record; failure: `invalid_params` with the reader's text.
template <class T>
T read_params(const json::value& params) {
  try {
    return record::from_value<T>(params.is_null() ? json::value(json::object()) : params);
  } catch (const Error& error) {
    throw Error::from_body({"invalid_params", error.message()});
  }
}

namespace detail {

// Writes a handler's result; failure: `internal` with the writer's text.
template <class T>
json::value write_record(const T& result) {
  try {
    return record::to_value(result);
  } catch (const Error& error) {
    throw Error::from_body({"internal", error.message()});
  }
}

// The same written straight to compact text, for a method table row of add_written.
template <class T>
std::string write_record_text(const T& result) {
  try {
    std::string text;
    text.reserve(512);  // most results: one allocation
    record::write_compact(text, result);
    return text;
  } catch (const Error& error) {
    throw Error::from_body({"internal", error.message()});
  }
}

}  // namespace detail

// A handler's result written for the method of catalogue entry `entry` (failure:
// `internal` with the writer's text): a handler that answers anything
// but the result record its entry names does not compile.
//   return write_entry_result<methods::comment_title>(handle_comment_title(...));
template <const auto& entry, class T>
json::value write_entry_result(const T& result) {
  static_assert(std::is_same_v<T, typename std::remove_cvref_t<decltype(entry)>::Result>,
                "the handler answers the result record its catalogue entry names");
  return detail::write_record(result);
}
template <const auto& entry, class T>
std::string write_entry_result_text(const T& result) {
  static_assert(std::is_same_v<T, typename std::remove_cvref_t<decltype(entry)>::Result>,
                "the handler answers the result record its catalogue entry names");
  return detail::write_record_text(result);
}

}  // namespace zenip::server::api
