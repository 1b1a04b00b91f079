/*
 * Maps the search request and its answer to keyed records. A SearchResult carries SearchHit
 * records, and each of those carries its snippet as a list of SnippetPart, so the tables nest in
 * that order.
 */
#include "model/search/search.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<SearchParams>) {
  using P = SearchParams;
  // The four optional members are left out when unset, so a plain search carries `query` alone.
  static const Struct s = structure("SearchParams", {
      field<&P::query>("query"),
      field<&P::session>("session", omit_absent),
      field<&P::document>("document", omit_absent),
      field<&P::scope>("scope", omit_absent),
      field<&P::limit>("limit", omit_absent, usize),
  });
  return s;
}

const Struct& describe(Tag<SnippetPart>) {
  static const Struct s = structure("SnippetPart", {
      field<&SnippetPart::text>("text"),
      field<&SnippetPart::hit>("hit", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<SearchHit>) {
  using H = SearchHit;
  // One flat record serves every kind of hit, so the members that only some kinds have are
  // optional and left out when unset. `score` has no omit rule and is written even at its initial
  // 1, while `hidden` and `ended` appear only when true.
  static const Struct s = structure("SearchHit", {
      field<&H::kind>("kind"),
      field<&H::group>("group"),
      field<&H::title>("title"),
      field<&H::score>("score"),
      field<&H::snippet>("snippet", defaulted, omit_empty),
      field<&H::document>("document", omit_absent),
      field<&H::document_title>("document_title", omit_absent),
      field<&H::session>("session", omit_absent),
      field<&H::session_title>("session_title", omit_absent),
      field<&H::page>("page", omit_absent),
      field<&H::page_title>("page_title", omit_absent),
      field<&H::block>("block", omit_absent),
      field<&H::diagram>("diagram", omit_absent),
      field<&H::node>("node", omit_absent),
      field<&H::anchor>("anchor", omit_absent),
      field<&H::comment>("comment", omit_absent),
      field<&H::reply>("reply", omit_absent),
      field<&H::author>("author", omit_absent),
      field<&H::status>("status", omit_absent),
      field<&H::at>("at", omit_absent),
      field<&H::hidden>("hidden", defaulted, omit_false),
      field<&H::ended>("ended", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<SearchResult>) {
  // The counts are taken before the limit and can exceed the hits listed: with 35 matches in a
  // group and a limit of 20, `hits` holds 20 of them and `counts` says 35.
  static const Struct s = structure("SearchResult", {
      field<&SearchResult::hits>("hits"),
      field<&SearchResult::counts>("counts"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::SearchParams);
ZENIP_CODEC_MADE_HERE(zenip::model::SnippetPart);
ZENIP_CODEC_MADE_HERE(zenip::model::SearchHit);
ZENIP_CODEC_MADE_HERE(zenip::model::SearchResult);
