// The validation report's records, one table each.
#include "model/documents/validation.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Finding>) {
  // `page`, `file` and `line` are each left out on their own when unset, so a finding without any
  // of them is just a severity and a message.
  static const Struct s = structure("Finding", {
                                                   field<&Finding::severity>("severity"),
                                                   field<&Finding::message>("message"),
                                                   field<&Finding::page>("page", omit_absent),
                                                   field<&Finding::file>("file", omit_absent),
                                                   field<&Finding::line>("line", omit_absent),
                                               });
  return s;
}

const Struct& describe(Tag<BookReport>) {
  // No field is optional, so a book without findings still writes all seven, with an empty
  // `findings` list and its counts, even when these are 0.
  static const Struct s = structure("BookReport", {
                                                      field<&BookReport::ok>("ok"),
                                                      field<&BookReport::path>("path"),
                                                      field<&BookReport::format>("format"),
                                                      field<&BookReport::pages>("pages"),
                                                      field<&BookReport::diagrams>("diagrams"),
                                                      field<&BookReport::checked_by>("checked_by"),
                                                      field<&BookReport::findings>("findings"),
                                                  });
  return s;
}

// In the object form a report without a kind has no `kind` key. In the array form array_required
// keeps its fourth place, so `checked_by` stays fifth and `diagnostics` seventh whichever optional
// values are set.
const Struct& describe(Tag<Report>) {
  // `kind` and `unverified_reason` may be absent; the array form still holds seven values.
  static const Struct s = structure("Report", {
                                                  field<&Report::ok>("ok"),
                                                  field<&Report::path>("path"),
                                                  field<&Report::format>("format"),
                                                  field<&Report::kind>("kind", omit_absent, array_required),
                                                  field<&Report::checked_by>("checked_by"),
                                                  field<&Report::unverified_reason>("unverified_reason", omit_absent,
                                                                                    array_required),
                                                  field<&Report::diagnostics>("diagnostics"),
                                              });
  return s;
}

const Union& describe(Tag<Validation>) {
  // Both alternatives have `ok`, `path`, `format` and `checked_by`, so these cannot tell them
  // apart. `pages`, `diagrams` and `findings` belong to a BookReport alone and `diagnostics` to a
  // Report; `kind` is no sure sign, as it may be absent. Keep such a key on each side when
  // changing the tables.
  static const Union u = untagged<Validation>("Validation");
  return u;
}

}  // namespace zenip::model

// These lines match the header's list one for one; a record added here needs its line there too.
ZENIP_CODEC_MADE_HERE(zenip::model::Finding);
ZENIP_CODEC_MADE_HERE(zenip::model::BookReport);
ZENIP_CODEC_MADE_HERE(zenip::model::Report);
ZENIP_CODEC_MADE_HERE(zenip::model::Validation);
