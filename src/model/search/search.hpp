#pragma once
// The records of the `search` method: its parameters, the hits with their snippets,
// and the answer with the hit counts of each group.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

struct SearchParams {
  std::string query;
  std::optional<std::string> session;   // id or name: that session's documents rank higher
  std::optional<std::string> document;  // that document's hits rank higher
  std::optional<std::string> scope;     // one group; "all" or none: every group
  std::optional<std::uint64_t> limit;   // hits per group; 0 counts as 1; none: 20
  bool operator==(const SearchParams&) const = default;
};
const record::Struct& describe(record::Tag<SearchParams>);

// A piece of a snippet; `hit` marks the matched words as written.
struct SnippetPart {
  std::string text;
  bool hit = false;
  bool operator==(const SnippetPart&) const = default;
};
const record::Struct& describe(record::Tag<SnippetPart>);

struct SearchHit {
  std::string kind;   // page, section, node, glossary, document, session, conversation
  std::string group;  // pages, nodes, glossary, documents, conversations
  std::string title;
  std::uint32_t score = 1;
  std::vector<SnippetPart> snippet;
  std::optional<std::string> document;
  std::optional<std::string> document_title;
  std::optional<std::string> session;  // the session's name
  std::optional<std::string> session_title;
  std::optional<std::string> page;
  std::optional<std::string> page_title;
  std::optional<std::string> block;
  std::optional<std::string> diagram;
  std::optional<std::string> node;
  std::optional<std::string> anchor;
  std::optional<std::string> comment;
  std::optional<std::string> reply;
  std::optional<std::string> author;
  std::optional<std::string> status;
  std::optional<time::Timestamp> at;
  bool hidden = false;  // the document is closed
  bool ended = false;   // its session is closed
  bool operator==(const SearchHit&) const = default;
};
const record::Struct& describe(record::Tag<SearchHit>);

struct SearchResult {
  std::vector<SearchHit> hits;
  std::map<std::string, std::uint64_t> counts;  // per group, before the limit
  bool operator==(const SearchResult&) const = default;
};
const record::Struct& describe(record::Tag<SearchResult>);

}  // namespace zenip::model

// Their codecs are made in model/search/search.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SearchParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SnippetPart);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SearchHit);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SearchResult);
