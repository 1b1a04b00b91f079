/*
 * Builds the record descriptions of the view types and makes their codecs. Each `describe`
 * overload constructs its description in a function-local static on the first call and returns a
 * reference to it, so construction is thread-safe and the reference holds until program exit. The
 * descriptions nest as the types do: `ViewData` holds a spec, rows and properties, and the spec in
 * turn holds a layout, a source, filters and a sort.
 */
#include "model/documents/view.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<ViewLayout>) {
  // The spellings stand in the order of the enumerators: `ViewLayout::list` has value 1 and takes
  // the second string. Change both lists together.
  static const Enum e = enumeration<ViewLayout>("ViewLayout", {"board", "list", "table"});
  return e;
}

const Struct& describe(Tag<ViewFromChildren>) {
  // A unit variant has no fields, so the union's `kind` tag alone tells this source.
  static const Struct s = unit_variant("ViewSource::Children");
  return s;
}

const Struct& describe(Tag<ViewFromFolder>) {
  static const Struct s = variant_structure("ViewSource::Folder", {field<&ViewFromFolder::path>("path")});
  return s;
}

const Struct& describe(Tag<ViewFromBook>) {
  static const Struct s = unit_variant("ViewSource::Book");
  return s;
}

const Struct& describe(Tag<ViewFromPages>) {
  static const Struct s = variant_structure("ViewSource::Pages", {field<&ViewFromPages::pages>("pages")});
  return s;
}

const Union& describe(Tag<ViewSource>) {
  // The tags follow the order of the alternatives in `ViewSource`: index 1 is `ViewFromFolder`, so
  // "folder" stands second. Reordering the variant without this list would put the wrong tag on a
  // source.
  static const Union u = tagged<ViewSource>("ViewSource", "kind", {"children", "folder", "book", "pages"});
  return u;
}

const Struct& describe(Tag<ViewFilter>) {
  // A condition such as status = open leaves `values` empty, and `omit_empty` then drops that key;
  // `defaulted` lets such a record be read without it.
  static const Struct s = structure("ViewFilter", {
      field<&ViewFilter::property>("property"),
      field<&ViewFilter::op>("op"),
      field<&ViewFilter::value>("value"),
      field<&ViewFilter::values>("values", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<ViewSort>) {
  static const Struct s = structure("ViewSort", {
      field<&ViewSort::key>("key"),
      field<&ViewSort::descending>("descending"),
  });
  return s;
}

const Struct& describe(Tag<ViewSpec>) {
  using V = ViewSpec;
  // `diagnostics` has no field here and so stays out of the output, yet the defaulted comparison
  // includes it: two specs that are written alike can still compare unequal. `template_name` takes
  // the key "template" because that word is reserved in C++.
  static const Struct s = structure("ViewSpec", {
      field<&V::layout>("layout"),
      field<&V::from>("from"),
      field<&V::group>("group", null_absent),
      field<&V::show>("show"),
      field<&V::filter>("filter"),
      field<&V::sort>("sort"),
      field<&V::done>("done", null_absent),
      field<&V::template_name>("template", null_absent),
      field<&V::empty>("empty"),
      field<&V::card>("card"),
      field<&V::hide_done>("hide_done"),
      field<&V::wrap>("wrap"),
      field<&V::widths>("widths"),
      field<&V::limit>("limit", null_absent),
  });
  return s;
}

const Struct& describe(Tag<ViewRow>) {
  // Empty optionals go by `omit_absent` here but by `null_absent` in `ViewSpec`, so the two need
  // different checks where the data is used.
  static const Struct s = structure("ViewRow", {
      field<&ViewRow::id>("id"),
      field<&ViewRow::title>("title"),
      field<&ViewRow::path>("path"),
      field<&ViewRow::summary>("summary", omit_absent),
      field<&ViewRow::properties>("properties"),
      field<&ViewRow::progress>("progress", omit_absent),
      field<&ViewRow::rank>("rank", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ViewProperty>) {
  static const Struct s = structure("ViewProperty", {
      field<&ViewProperty::name>("name"),
      field<&ViewProperty::kind>("kind"),
      field<&ViewProperty::options>("options"),
      field<&ViewProperty::declared>("declared"),
  });
  return s;
}

const Struct& describe(Tag<ViewData>) {
  static const Struct s = structure("ViewData", {
      field<&ViewData::view>("view"),
      field<&ViewData::rows>("rows"),
      field<&ViewData::properties>("properties"),
  });
  return s;
}

}  // namespace zenip::model

// One line for each type described above, matching the list that ends the header. A new type needs
// its `describe` and a line in both lists.
ZENIP_CODEC_MADE_HERE(zenip::model::ViewLayout);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewFromChildren);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewFromFolder);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewFromBook);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewFromPages);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewSource);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewFilter);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewSort);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewSpec);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewRow);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewProperty);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewData);
