#pragma once
// Writing straight into a string's bytes: `fill_string(out, size, fill)` makes `out`
// `size` bytes long without setting the new ones, calls `fill(data, size)` to write
// them, and cuts `out` to the count it returns (at most `size`; the bytes `out` had
// before, up to `size`, stay as they were).
//
// It is the one caller of std::string::resize_and_overwrite, whose operation the
// library of GCC 12 hands the string's grown capacity in place of the size asked for
// (an empty string asked for 16 to 29 bytes is handed 30, one of capacity 100 asked
// for 150 is handed 200). An operation that trusted that count wrote or kept bytes
// nobody set. This one never reads it: `fill` is given the size asked for.
#include <cstddef>
#include <string>

namespace zenip {

template <class Fill>
void fill_string(std::string& out, std::size_t size, Fill&& fill) {
  out.resize_and_overwrite(size, [&](char* data, std::size_t /*the library's count, not trusted*/) {
    const std::size_t kept = fill(data, size);
    return kept < size ? kept : size;
  });
}

}  // namespace zenip
