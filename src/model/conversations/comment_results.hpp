#pragma once
// The answers of the conversation methods that say more than the thread: a message
// written (the thread, then what its text gets wrong), the times read, and a block
// rewritten from the page.
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/conversations/reply.hpp"

namespace zenip::model {

// A link of a message's text that leads nowhere in the document's book.
struct BrokenLink {
  std::string link;
  std::string problem;
  bool operator==(const BrokenLink&) const = default;
};
const record::Struct& describe(record::Tag<BrokenLink>);

// comment.add, comment.reply and comment.edit: the thread, then the problems of the
// message's questions blocks and its broken links, each left out when there is none.
struct CommentMessageResult {
  CommentResult thread;
  std::vector<std::string> questions_warnings;
  std::vector<BrokenLink> broken_links;
  bool operator==(const CommentMessageResult&) const = default;
};
const record::Struct& describe(record::Tag<CommentMessageResult>);

// comment.seen: the time each conversation named was read up to.
struct CommentSeenResult {
  std::vector<Seen> seen;
  bool operator==(const CommentSeenResult&) const = default;
};
const record::Struct& describe(record::Tag<CommentSeenResult>);

// message.block_update: the message's whole text with the block rewritten.
struct BlockSourceResult {
  std::string source;
  bool operator==(const BlockSourceResult&) const = default;
};
const record::Struct& describe(record::Tag<BlockSourceResult>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/comment_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BrokenLink);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentMessageResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentSeenResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BlockSourceResult);
