#pragma once
// Appending to a std::string through a plain pointer. A block's HTML and text are
// written in thousands of short pieces a page; std::string::append checks its room and
// is called out of line for each of them. Here the string is made longer ahead (its
// capacity first, then by doubling), each piece is copied in at the pointer, and the
// string is cut to what was written when the writer goes.
//
// Nothing else may change the string while a StringOut writes to it.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "core/string_fill.hpp"

namespace zenip::render {

class StringOut {
 public:
  explicit StringOut(std::string& out) : out_(out) {
    const std::size_t used = out.size();
    open(std::max(out.capacity(), used), used);
  }
  StringOut(const StringOut&) = delete;
  StringOut& operator=(const StringOut&) = delete;
  ~StringOut() { out_.resize(written()); }

  [[gnu::always_inline]] void put(std::string_view text) {
    if (static_cast<std::size_t>(end_ - at_) < text.size()) grow(text.size());
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  [[gnu::always_inline]] void put(char c) {
    if (at_ == end_) grow(1);
    *at_++ = c;
  }
  // Room for `n` bytes at the returned place; commit(end) keeps what was written there.
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
    return at_;
  }
  void commit(char* end) { at_ = end; }

  bool empty() const { return at_ == begin_; }
  // The last byte written (or there before), '\0' while the string is empty.
  char last() const { return at_ > begin_ ? at_[-1] : '\0'; }
  std::size_t written() const { return static_cast<std::size_t>(at_ - begin_); }

 private:
  // The new bytes are left as they are: each is written before the string is cut.
  void open(std::size_t size, std::size_t used) {
    fill_string(out_, size, [](char*, std::size_t n) { return n; });
    begin_ = out_.data();
    at_ = begin_ + used;
    end_ = begin_ + out_.size();
  }
  [[gnu::noinline]] void grow(std::size_t n) {
    const std::size_t used = written();
    out_.resize(used);
    open(std::max(used + n, 2 * used + 64), used);
  }

  std::string& out_;
  char* begin_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace zenip::render
