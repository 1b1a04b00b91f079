// The parameter and answer records of the conversation methods, one table each.
#include "model/conversations/comment_params.hpp"

namespace zenip::model {

using namespace record;

// As in the functions below, the table is a local static: built once, on the first call, even if
// threads race for it, and valid to the program's end, so a caller may keep the reference.
const Struct& describe(Tag<EmbedInput>) {
  static const Struct s = structure("EmbedInput", {
      field<&EmbedInput::page>("page"),
      field<&EmbedInput::block>("block", omit_absent),
      field<&EmbedInput::read_only>("read_only", defaulted),
  });
  return s;
}

namespace {

// The keys both records give in one run, from the references to the name the message
// is written as. The fields stand in the records' first base, at their start, so their
// offsets are the records' own.
template <class P>
void append_message_run(std::vector<Field>& fields) {
  // Proves only that MessageFields is a base of P. That it is the first one is for the record's
  // declaration to keep.
  static_assert(std::is_base_of_v<MessageFields, P>);
  // For an inherited member, &P::refs has the type of a pointer into MessageFields, not into P, so
  // it carries the offset within the base. Were the base to start at byte 16 of the record, a
  // member at 0 in the base would be described as 0 but stand at 16. The rows go to the end of the
  // vector, so the moment of the call sets the place of the run.
  fields.insert(fields.end(), {
                                  field<&P::refs>("refs", defaulted),
                                  field<&P::file>("file"),
                                  field<&P::root>("root"),
                                  field<&P::excerpt>("excerpt", defaulted),
                                  field<&P::author>("author", defaulted),
                                  field<&P::agent>("agent"),
                                  field<&P::to>("to", defaulted),
                                  field<&P::reply_to>("reply_to"),
                                  field<&P::suggestions>("suggestions", defaulted),
                                  field<&P::as>("as"),
                              });
}

}  // namespace

// The table has 21 rows: 8 of its own, the shared run of 10, then 3 more. The rows for page,
// diagram, attachments, marked and anchor are written out again in CommentReplyParams, so a
// changed key or flag here does not reach that table.
const Struct& describe(Tag<CommentAddParams>) {
  using P = CommentAddParams;
  // The lambda is called on the spot, which lets the rows be gathered in steps while the table
  // itself stays const and is still built only once.
  static const Struct s = [] {
    std::vector<Field> fields{
        field<&P::document>("document"),
        field<&P::body>("body"),
        field<&P::page>("page"),
        field<&P::pages>("pages", defaulted),
        field<&P::diagram>("diagram"),
        field<&P::attachments>("attachments", defaulted),
        field<&P::marked>("marked"),
        field<&P::anchor>("anchor", defaulted),
    };
    // Must stay between the two groups: called later, it would put the shared keys after embeds.
    append_message_run<P>(fields);
    fields.insert(fields.end(), {
                                    field<&P::pending>("pending", defaulted),
                                    field<&P::open_page>("open_page", defaulted),
                                    field<&P::embeds>("embeds", defaulted),
                                });
    return structure("CommentAddParams", fields);
  }();
  return s;
}

// Of the two numbers only nth is defaulted: a request may leave it out, and the member then keeps
// its default.
const Struct& describe(Tag<MessageBlockUpdateParams>) {
  using P = MessageBlockUpdateParams;
  static const Struct s = structure("MessageBlockUpdateParams", {
      field<&P::comment>("comment"),
      field<&P::message>("message"),
      field<&P::lang>("lang"),
      field<&P::index>("index", usize),
      field<&P::nth>("nth", defaulted, usize),
      field<&P::base>("base"),
      field<&P::source>("source"),
  });
  return s;
}

// Gathered in steps like CommentAddParams, giving 25 rows: 14 of its own, the shared run of 10,
// then embeds. Here anchor has no defaulted flag, unlike in CommentAddParams.
const Struct& describe(Tag<CommentReplyParams>) {
  using P = CommentReplyParams;
  static const Struct s = [] {
    std::vector<Field> fields{
        field<&P::comment>("comment"),
        field<&P::body>("body"),
        field<&P::working>("working", defaulted),
        field<&P::waiting>("waiting"),
        field<&P::waiting_for>("waiting_for"),
        field<&P::until>("until", defaulted),
        field<&P::within>("within"),
        field<&P::attachments>("attachments", defaulted),
        field<&P::page>("page"),
        field<&P::diagram>("diagram"),
        field<&P::anchor>("anchor"),
        field<&P::at>("at"),
        field<&P::regions>("regions", defaulted),
        field<&P::marked>("marked"),
    };
    append_message_run<P>(fields);
    // Added after the run so that embeds is the last row, as it is in CommentAddParams; pending
    // and open_page have no row in a reply.
    fields.push_back(field<&P::embeds>("embeds", defaulted));
    return structure("CommentReplyParams", fields);
  }();
  return s;
}

const Struct& describe(Tag<CommentEditParams>) {
  using P = CommentEditParams;
  static const Struct s = structure("CommentEditParams", {
      field<&P::comment>("comment"),
      field<&P::reply>("reply", array_required),
      field<&P::body>("body"),
      field<&P::author>("author", defaulted),
  });
  return s;
}

// The member for_agent has the key "for", which is a C++ keyword and cannot name a member. A
// search for the key will therefore not lead to the code that reads it.
const Struct& describe(Tag<CommentListParams>) {
  using P = CommentListParams;
  static const Struct s = structure("CommentListParams", {
      field<&P::session>("session"),
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::include_resolved>("include_resolved", defaulted),
      field<&P::for_agent>("for"),
  });
  return s;
}

// Since comments is defaulted, a request can leave the list out and give just the other keys.
const Struct& describe(Tag<CommentSeenParams>) {
  using P = CommentSeenParams;
  static const Struct s = structure("CommentSeenParams", {
      field<&P::comments>("comments", defaulted),
      field<&P::document>("document"),
      field<&P::until>("until"),
  });
  return s;
}

// The table's name is "TitleParams", not the name of the C++ type. The catalogue also declares a
// separate model::TitleParams, used by session_title, so the name alone does not tell which type
// is meant.
const Struct& describe(Tag<CommentTitleParams>) {
  static const Struct s = structure("TitleParams", {
      field<&CommentTitleParams::target>("target"),
      field<&CommentTitleParams::title>("title", array_required),
  });
  return s;
}

const Struct& describe(Tag<ResolveParams>) {
  static const Struct s = structure("ResolveParams", {
      field<&ResolveParams::target>("target"),
      field<&ResolveParams::at>("at"),
  });
  return s;
}

const Struct& describe(Tag<DiscardParams>) {
  static const Struct s = structure("DiscardParams", {field<&DiscardParams::comment>("comment")});
  return s;
}

const Struct& describe(Tag<ExportParams>) {
  static const Struct s = structure("ExportParams", {
      field<&ExportParams::document>("document"),
      field<&ExportParams::session>("session"),
      field<&ExportParams::include_resolved>("include_resolved", defaulted),
  });
  return s;
}

const Struct& describe(Tag<FavoriteParams>) {
  static const Struct s = structure("FavoriteParams", {
      field<&FavoriteParams::comment>("comment"),
      field<&FavoriteParams::favorite>("favorite"),
  });
  return s;
}

// Both add and remove are defaulted, so a request may give either one alone.
const Struct& describe(Tag<CommentContextParams>) {
  static const Struct s = structure("CommentContextParams", {
      field<&CommentContextParams::comment>("comment"),
      field<&CommentContextParams::add>("add", defaulted),
      field<&CommentContextParams::remove>("remove", defaulted),
  });
  return s;
}

// With flatten, the conversation's own keys stand beside url and hint instead of under a "comment"
// key: for c412 the answer has "id": "c412" at its top level. The keys of Comment thus share one
// level with these two, so a key named url or hint must not be added there.
const Struct& describe(Tag<CommentResult>) {
  static const Struct s = structure("CommentResult", {
      field<&CommentResult::comment>("comment", flatten),
      field<&CommentResult::url>("url"),
      field<&CommentResult::hint>("hint", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ExportResult>) {
  static const Struct s = structure("ExportResult", {
      field<&ExportResult::markdown>("markdown"),
      field<&ExportResult::threads>("threads"),
  });
  return s;
}

// Has the same two keys as CheckInsParams below, but is a type of its own, so a row added to one
// leaves the other unchanged.
const Struct& describe(Tag<AutoResolveParams>) {
  static const Struct s = structure(
      "AutoResolveParams", {field<&AutoResolveParams::target>("target"), field<&AutoResolveParams::on>("on")});
  return s;
}

const Struct& describe(Tag<CheckInsParams>) {
  static const Struct s =
      structure("CheckInsParams", {field<&CheckInsParams::target>("target"), field<&CheckInsParams::on>("on")});
  return s;
}

}  // namespace zenip::model

// These lines stand outside the namespace and so name their types in full.
ZENIP_CODEC_MADE_HERE(zenip::model::EmbedInput);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentAddParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentReplyParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentEditParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentListParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentSeenParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentTitleParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ResolveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::DiscardParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ExportParams);
ZENIP_CODEC_MADE_HERE(zenip::model::FavoriteParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentContextParams);
ZENIP_CODEC_MADE_HERE(zenip::model::MessageBlockUpdateParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CommentResult);
ZENIP_CODEC_MADE_HERE(zenip::model::ExportResult);
