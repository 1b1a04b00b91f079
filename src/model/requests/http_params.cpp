/*
 * Describes the parameters and results of the `http` methods, so that their codecs can be made
 * here. Records that derive from the place records build their field list in layers: place_then
 * puts the shared place keys first, block_place_then adds `source`, and the record's own keys
 * follow. A key added to a helper therefore reaches all records built on it, while the remaining
 * records list their keys directly.
 */
#include "model/requests/http_params.hpp"

namespace zenip::model {

using namespace record;

namespace {

// The place's keys, then the record's own. The place is the records' first base, at
// their start, so its members' offsets are the records' own.
template <class P>
std::vector<Field> place_then(std::initializer_list<Field> own) {
  // is_base_of_v also holds for a class and itself, which lets HttpPlaceParams use this helper for
  // its own description.
  static_assert(std::is_base_of_v<HttpPlaceParams, P>);
  std::vector<Field> fields{
      field<&P::document>("document"),
      field<&P::block>("block", omit_absent),
      field<&P::thread>("thread", omit_absent),
      field<&P::message>("message", omit_absent),
      field<&P::page>("page"),
      field<&P::file>("file", omit_absent),
  };
  // Appending keeps the place keys in front, in the same order for all records built here.
  fields.insert(fields.end(), own);
  return fields;
}

// A sending record: the place, the source sent in place of the block's own, then its
// own keys.
template <class P>
std::vector<Field> block_place_then(std::initializer_list<Field> own) {
  static_assert(std::is_base_of_v<HttpBlockPlace, P>);
  // `source` goes in as place_then's own key and so stands seventh, after the six place keys.
  // HttpSendParams then adds five, which makes twelve; HttpRunParams adds two, which makes nine.
  std::vector<Field> fields = place_then<P>({field<&P::source>("source", omit_absent)});
  fields.insert(fields.end(), own);
  return fields;
}

}  // namespace

const Struct& describe(Tag<HttpSendParams>) {
  using P = HttpSendParams;
  static const Struct s = structure("HttpSendParams", block_place_then<P>({
      field<&P::request>("request"),
      field<&P::env>("env", omit_absent),
      field<&P::by>("by", omit_absent),
      field<&P::set>("set", defaulted),
      field<&P::off>("off", defaulted),
  }));
  return s;
}

const Struct& describe(Tag<HttpRunParams>) {
  using P = HttpRunParams;
  static const Struct s = structure("HttpRunParams", block_place_then<P>({
      field<&P::env>("env", omit_absent),
      field<&P::by>("by", omit_absent),
  }));
  return s;
}

const Struct& describe(Tag<HttpCliParams>) {
  using P = HttpCliParams;
  // Not built on place_then: this record has a `path` in place of `document` and `page`, and no
  // `block` or `file`.
  static const Struct s = structure("HttpCliParams", {
      field<&P::action>("action"),
      field<&P::path>("path", omit_absent),
      field<&P::thread>("thread", omit_absent),
      field<&P::message>("message", omit_absent),
      field<&P::request>("request", omit_absent),
      field<&P::set>("set", defaulted),
      field<&P::off>("off", defaulted),
      field<&P::env>("env", omit_absent),
      field<&P::agent>("agent", defaulted),
  });
  return s;
}

const Struct& describe(Tag<HttpPlaceParams>) {
  using P = HttpPlaceParams;
  // The empty list adds nothing, so the description is just the six place keys.
  static const Struct s = structure("HttpPlaceParams", place_then<P>({}));
  return s;
}

const Struct& describe(Tag<HttpGlobalSetParams>) {
  using P = HttpGlobalSetParams;
  // A missing `value` asks for removal, so it must stay distinct from an empty string, which is a
  // value to set.
  static const Struct s = structure("HttpGlobalSetParams", {
      field<&P::document>("document"),
      field<&P::name>("name"),
      field<&P::value>("value", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<HttpCookieDeleteParams>) {
  using P = HttpCookieDeleteParams;
  // A missing `key` is no error but asks for the whole jar to be emptied, so a caller that means
  // one cookie has to send it.
  static const Struct s = structure("HttpCookieDeleteParams", {
      field<&P::document>("document"),
      field<&P::key>("key", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<HttpWriteParams>) {
  using P = HttpWriteParams;
  static const Struct s = structure("HttpWriteParams", {
      field<&P::document>("document"),
      field<&P::file>("file"),
      field<&P::base>("base"),
      field<&P::source>("source"),
  });
  return s;
}

const Struct& describe(Tag<HttpRunResult>) {
  using R = HttpRunResult;
  static const Struct s = structure("HttpRunResult", {
      field<&R::exchanges>("exchanges"),
      field<&R::stopped_at>("stopped_at", omit_absent),
  });
  return s;
}

const Union& describe(Tag<HttpCliAnswer>) {
  // The variant's header only declares Exchange and HttpRunResult; the union can be built here
  // because both are complete by now. No key is added to name the form, so a change to one
  // record's keys must keep it distinguishable from the other forms.
  static const Union u = untagged<HttpCliAnswer>("HttpCliAnswer");
  return u;
}

const Struct& describe(Tag<HttpWriteResult>) {
  static const Struct s = structure("HttpWriteResult", {
      field<&HttpWriteResult::source>("source"),
  });
  return s;
}

const Struct& describe(Tag<HttpEnvListing>) {
  using L = HttpEnvListing;
  // The members end in an underscore because `public` and `private` are C++ keywords; the keys are
  // the plain words.
  static const Struct s = structure("HttpEnvListing", {
      field<&L::names>("names"),
      field<&L::public_>("public"),
      field<&L::private_>("private"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::HttpSendParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpRunParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpCliParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpPlaceParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpGlobalSetParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpCookieDeleteParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpWriteParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpRunResult);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpWriteResult);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpEnvListing);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpCliAnswer);
