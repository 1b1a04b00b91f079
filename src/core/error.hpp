#pragma once
// The one error type of zenip: a message with a chain of causes, printed
// outermost first and joined by ": ". An error can instead carry the error body
// a server answered with, or a ready JSON value to print as it stands.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boost::json {
class value;
}

namespace zenip {

// `code` and `message` as a server reports a failed request.
struct ErrorBody {
  std::string code;
  std::string message;
  bool operator==(const ErrorBody&) const = default;
};

class Error : public std::exception {
 public:
  explicit Error(std::string message);
  // Made once in core/error.cpp: nearly every unit passes errors around.
  Error(const Error& other);
  Error(Error&& other) noexcept;
  Error& operator=(const Error& other);
  Error& operator=(Error&& other) noexcept;
  ~Error() override;
  // An error whose message is `context` and whose first cause is `cause`.
  Error(std::string context, const Error& cause);

  static Error from_body(ErrorBody body);
  static Error from_json(const boost::json::value& value);
  // The system's text for an errno value, such as "No such file or directory".
  static Error from_errno(int error_number);

  // The same error with `context` added in front of its chain.
  Error context(std::string context) const&;

  const std::vector<std::string>& chain() const { return chain_; }
  // The whole chain joined by ": ".
  const std::string& message() const { return joined_; }
  const char* what() const noexcept override { return joined_.c_str(); }

  const std::optional<ErrorBody>& body() const { return body_; }
  // The ready JSON value, or nullptr.
  const boost::json::value* json() const { return json_.get(); }

 private:
  void join();

  std::vector<std::string> chain_;
  std::string joined_;
  std::optional<ErrorBody> body_;
  std::shared_ptr<const boost::json::value> json_;
};

// Turns any exception in flight into an Error (inside a catch block).
Error current_error();

// Runs `fn`; a failure becomes an Error with `context` in front of its chain.
template <typename Fn>
auto with_context(std::string_view context, Fn&& fn) -> decltype(fn()) {
  try {
    return std::forward<Fn>(fn)();
  } catch (...) {
    throw current_error().context(std::string(context));
  }
}

}  // namespace zenip
