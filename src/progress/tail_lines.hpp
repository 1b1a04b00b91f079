#pragma once
// The last non-blank lines of a followed run's output, for the end of a failed run.
// A line is only pointed at where it lies while its batch is handled; `keep` copies the
// lines still pointed at before the batch goes. So a long output costs thirty copies a
// batch, not one a line, and the ring's strings keep their room.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "progress/line_ends.hpp"

namespace zenip::progress {

class TailLines {
 public:
  static constexpr std::size_t limit = 30;

  // A line that stays where it lies until keep(); a blank one is passed over.
  void add(std::string_view line);
  // A line whose text is about to change: copied at once.
  void add_copy(std::string_view line);
  // Every line of a batch that stays where it lies until keep(), as add would take them
  // one by one: only the batch's last non-blank lines are looked at.
  void add_batch(std::string_view batch, const LineEnds& ends);
  // Copies what is pointed at: called before the text the lines lie in changes.
  void keep();
  // Oldest first, joined by line feeds.
  std::string joined() const;

 private:
  void put(std::string_view line, bool copied);

  std::array<std::string, limit> lines_;
  std::array<std::string_view, limit> views_;
  std::array<bool, limit> copied_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zenip::progress
