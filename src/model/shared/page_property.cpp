/*
 * Describes how page properties and their declarations are written, and which spellings of a
 * property kind are read. Both records lean on the smaller descriptions: an entry on the bare
 * value union, a declaration on the kind.
 */
#include "model/shared/page_property.hpp"

namespace zenip::record {

const Union& describe(Tag<model::PropertyValue>) {
  // No tag is written, so the JSON type alone decides: "open" is the string, ["a","b"] the list.
  static const Union u = untagged<model::PropertyValue>("PropertyValue");
  return u;
}

}  // namespace zenip::record

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PropertyEntry>) {
  static const Struct s = structure("PropertyEntry", {
      field<&PropertyEntry::name>("name"),
      field<&PropertyEntry::value>("value"),
  });
  return s;
}

const Enum& describe(Tag<PropertyKind>) {
  using K = PropertyKind;
  // Built in a lambda because `expected` must be replaced before the table becomes const. That
  // list is kept by hand: seven own words and four other spellings make its eleven, and a new
  // spelling belongs in both places.
  static const Enum e = [] {
    Enum kinds = enumeration<K>("PropertyKind", {"text", "select", "multi", "status", "date", "thread", "agent"},
                                {{"multi-select", K::multi},
                                 {"multi_select", K::multi},
                                 {"tags", K::multi},
                                 {"conversation", K::thread}});
    // An unknown kind is answered with every spelling read, each other spelling
    // beside the one it stands for.
    kinds.expected = name_list({"text", "select", "multi", "multi-select", "multi_select", "tags", "status", "date",
                                "conversation", "thread", "agent"});
    return kinds;
  }();
  return e;
}

const Struct& describe(Tag<PropertyDeclaration>) {
  using D = PropertyDeclaration;
  // An undeclared property without options shrinks to its name and kind.
  static const Struct s = structure("PropertyDeclaration", {
      field<&D::name>("name"),
      field<&D::kind>("kind"),
      field<&D::options>("options", defaulted, omit_empty),
      field<&D::declared>("declared", defaulted, omit_false),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PropertyEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::PropertyKind);
ZENIP_CODEC_MADE_HERE(zenip::model::PropertyDeclaration);
