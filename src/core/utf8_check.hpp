#pragma once
// Whether bytes that arrive in pieces are valid UTF-8 as a whole, without keeping
// them: a sequence cut between two pieces is carried over (at most three bytes).
//
//   Utf8Check check;
//   check.feed(piece);            // as often as pieces come
//   bool ok = check.valid();      // the bytes so far, a cut sequence at the end fails
#include <string>
#include <string_view>

namespace zenip::text {

class Utf8Check {
 public:
  void feed(std::string_view piece);
  bool valid() const { return valid_ && carry_.empty(); }

 private:
  bool valid_ = true;
  std::string carry_;  // the start of a sequence the last piece cut
};

}  // namespace zenip::text
