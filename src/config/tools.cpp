// The tables of the dictation service, local tools and plugins: `jev`,
// `superwhisper`, `git`, `herdr` and `plugins`.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// The table is a function-local static: the first call builds it, even when several threads arrive
// at once, and later calls return a reference to the same object, valid until the program ends.
const Struct& describe(Tag<Jev>) {
  static const Struct table = structure(
      "Jev",
      {
          field<&Jev::enabled>("enabled", array_required),
          field<&Jev::detect>("detect", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

const Struct& describe(Tag<Superwhisper>) {
  // The member is a template argument and the quoted name is separate text, so renaming a member
  // in C++ does not change the name listed here.
  static const Struct table = structure(
      "Superwhisper",
      {
          field<&Superwhisper::enabled>("enabled", array_required),
          field<&Superwhisper::recordings>("recordings", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

const Struct& describe(Tag<Git>) {
  // Field order matters: a record given as a TOML array is read by position, mode first and then
  // path.
  static const Struct table = structure(
      "Git",
      {
          field<&Git::mode>("mode", array_required),
          field<&Git::path>("path", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

const Struct& describe(Tag<Herdr>) {
  static const Struct table = structure(
      "Herdr",
      {
          field<&Herdr::enabled>("enabled", array_required),
          field<&Herdr::path>("path", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

const Struct& describe(Tag<Plugins>) {
  // Unlike the other tables here, this one marks its second field defaulted rather than
  // array_required.
  static const Struct table = structure(
      "Plugins",
      {
          field<&Plugins::book>("book", array_required),
          field<&Plugins::trusted>("trusted", defaulted),
      },
      {.refuse_unknown = true});
  return table;
}

}  // namespace zenip::config
