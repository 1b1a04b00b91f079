/*
 * Reads the embedded flag catalogue once, on first use, and serves lookups from that one
 * unchanging vector, so spans and pointers handed out stay valid while the program runs.
 */
#include "flags/flags.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "core/embedded.hpp"
#include "core/error.hpp"

namespace zenip::flags {
namespace {

const std::vector<Flag>& loaded_flags() {
  static const std::vector<Flag> catalogue = [] {
    // An exception leaving this initialiser would let a later call try again, so the failure ends
    // the program here.
    try {
      auto text = data::find_embedded("flags.json");
      if (!text) throw Error("flags.json is missing from this build");
      return read_flag_catalogue(*text);
    } catch (...) {
      std::fputs("src/flags.json lists the flags\n", stderr);
      std::abort();
    }
  }();
  return catalogue;
}

}  // namespace

std::vector<Flag> read_flag_catalogue(std::string_view text) {
  return record::from_text<std::vector<Flag>>(text);
}

std::span<const Flag> flags() { return loaded_flags(); }

const Flag* find_flag(std::string_view name) {
  for (const auto& flag : flags()) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

}  // namespace zenip::flags
