/*
 * Keeps a ring of views, each slot with a string beside it for the text once copied; `next_` is
 * the slot written next and, in a full ring, also the oldest.
 */
#include "progress/tail_lines.hpp"

#include "core/text.hpp"

namespace zenip::progress {

void TailLines::add(std::string_view line) {
  if (!text::is_blank(line)) put(line, false);
}

void TailLines::add_copy(std::string_view line) {
  if (text::is_blank(line)) return;
  // The copy goes into the slot `put` is about to take, so it has to come before `put` moves
  // `next_` on.
  lines_[next_].assign(line);
  put(lines_[next_], true);
}

void TailLines::add_batch(std::string_view batch, const LineEnds& ends) {
  const auto line = [&](std::size_t i) {
    const std::size_t start = i == 0 ? 0 : ends.feeds[i - 1] + std::size_t{1};
    return batch.substr(start, ends.feeds[i] - start);
  };
  // Lines before the last `limit` non-blank ones would be pushed out of the ring anyway.
  std::size_t from = ends.feeds.size();
  for (std::size_t found = 0; from > 0 && found < limit;) {
    if (!text::is_blank(line(--from))) ++found;
  }
  for (std::size_t i = from; i < ends.feeds.size(); ++i) add(line(i));
}

void TailLines::keep() {
  for (std::size_t i = 0; i < limit; ++i) {
    if (copied_[i]) continue;
    lines_[i].assign(views_[i]);
    views_[i] = lines_[i];
    copied_[i] = true;
  }
}

std::string TailLines::joined() const {
  std::string out;
  for (std::size_t i = 0; i < count_; ++i) {
    if (i > 0) out.push_back('\n');
    // With 2 lines and `next_` at 2 the oldest is (2 + 30 - 2) % 30 = slot 0; in a full ring with
    // `next_` at 3 it is slot 3.
    out += views_[(next_ + limit - count_ + i) % limit];
  }
  return out;
}

void TailLines::put(std::string_view line, bool copied) {
  views_[next_] = line;
  copied_[next_] = copied;
  next_ = (next_ + 1) % limit;
  if (count_ < limit) ++count_;
}

}  // namespace zenip::progress
