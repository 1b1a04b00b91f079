#pragma once
// Where the human left a document in the pages: the page that was open, how far it
// was scrolled, the conversation beside it and the state of the peek panel. The
// pages report it whole (`document.reading`) and the server keeps it as given; apart
// from following a renamed page it never looks inside.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

// The block at the top edge of the page view and how much of it lay above that edge.
struct ReadingPlace {
  std::string block;
  double share = 0;  // 0 when the block started at the edge, up to 1
  bool operator==(const ReadingPlace&) const = default;
};
const record::Struct& describe(record::Tag<ReadingPlace>);

struct Reading {
  std::string page;
  std::vector<std::string> above;  // the page's ancestors, nearest first
  std::optional<std::string> diagram;
  std::optional<ReadingPlace> place;
  double scroll = 0;  // CSS pixels; always written as a float
  std::optional<std::string> conversation;  // a comment id, or "new"
  std::optional<std::string> thread_view;   // sidebar, floating or fullscreen; not checked
  // The pages' own state beside the conversation, kept whole as the JSON they sent
  // (null: none): how far the conversation is scrolled, and the peek panel. The pages
  // write them as ConversationScroll and PeekState and check them when they read them
  // back; the server never looks inside.
  std::optional<json::value> conversation_scroll;
  std::optional<json::value> peek;
  std::optional<std::string> focus;  // all, conversation or code; not checked
  time::Timestamp at;                // the pages' clock
  bool operator==(const Reading&) const;
};
const record::Struct& describe(record::Tag<Reading>);

// A renamed page: `page` and every entry of `above` equal to `from` become `to`.
void rename_page(Reading& reading, std::string_view from, std::string_view to);

}  // namespace zenip::model

// Their codecs are made in model/documents/reading.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReadingPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Reading);
