#pragma once
// The parameter and result records of the conversation methods (comment.*), read by
// the server and written by the command line: each reads by key from an object or by position from an array (record.hpp), absent
// fields taking the defaults their members give. The server's operations that take
// them are in server/conversations/ (add.hpp, reply.hpp, thread_changes.hpp, listing.hpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/agent.hpp"
#include "model/shared/anchor.hpp"
#include "model/conversations/comment.hpp"
#include "model/shared/reference.hpp"
#include "model/conversations/reply.hpp"

namespace zenip::model {

// A block of a page shown live below a message.
struct EmbedInput {
  std::string page;
  std::optional<std::string> block;
  bool read_only = false;
  bool operator==(const EmbedInput&) const = default;
};
const record::Struct& describe(record::Tag<EmbedInput>);

// What a new message says and whom it goes to, as both a new conversation and a reply
// carry it; each record adds where the message goes.
struct MessageFields {
  std::string body;
  std::vector<std::string> attachments;  // attachment ids
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  std::optional<std::string> marked;  // attachment id of the marked picture
  std::vector<RefInput> refs;
  std::optional<std::filesystem::path> file;
  std::optional<std::filesystem::path> root;
  bool excerpt = false;
  Author author = Author::agent;
  std::optional<AgentIdentity> agent;
  std::vector<std::string> to;
  std::optional<std::string> reply_to;
  std::vector<std::string> suggestions;
  std::optional<std::string> as;
  std::vector<EmbedInput> embeds;
  bool operator==(const MessageFields&) const = default;
};

struct CommentAddParams : MessageFields {
  std::string document;  // id or path
  std::vector<std::string> pages;
  Anchor anchor = AnchorDocument{};  // absent: the whole document
  bool pending = false;
  bool open_page = false;
  bool operator==(const CommentAddParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentAddParams>);

struct CommentReplyParams : MessageFields {
  std::string comment;
  bool working = false;
  std::optional<std::string> waiting;
  std::optional<std::uint64_t> waiting_for;  // seconds
  std::vector<std::string> until;            // wait conditions as written
  std::optional<std::uint64_t> within;       // seconds
  std::optional<Anchor> anchor;
  std::optional<std::string> at;
  std::vector<Region> regions;
  bool operator==(const CommentReplyParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentReplyParams>);

struct CommentEditParams {
  std::string comment;
  std::optional<std::string> reply;  // none: the thread's first message
  std::string body;
  Author author = Author::agent;
  bool operator==(const CommentEditParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentEditParams>);

struct CommentListParams {
  std::optional<std::string> session;
  std::optional<std::string> document;
  std::optional<std::string> page;
  bool include_resolved = false;
  std::optional<std::string> for_agent;  // key "for"
  bool operator==(const CommentListParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentListParams>);

struct CommentSeenParams {
  std::vector<std::string> comments;
  std::optional<std::string> document;
  std::optional<time::Timestamp> until;
  bool operator==(const CommentSeenParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentSeenParams>);

// `comment.title` (named TitleParams in errors, like the session method's record).
struct CommentTitleParams {
  std::string target;
  std::optional<std::string> title;
  bool operator==(const CommentTitleParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentTitleParams>);

// `comment.resolve` and `comment.reopen`.
struct ResolveParams {
  std::string target;
  std::optional<std::string> at;
  bool operator==(const ResolveParams&) const = default;
};
const record::Struct& describe(record::Tag<ResolveParams>);

struct DiscardParams {
  std::string comment;
  bool operator==(const DiscardParams&) const = default;
};
const record::Struct& describe(record::Tag<DiscardParams>);

struct ExportParams {
  std::optional<std::string> document;
  std::optional<std::string> session;
  bool include_resolved = false;
  bool operator==(const ExportParams&) const = default;
};
const record::Struct& describe(record::Tag<ExportParams>);

struct FavoriteParams {
  std::string comment;
  bool favorite = false;
  bool operator==(const FavoriteParams&) const = default;
};
const record::Struct& describe(record::Tag<FavoriteParams>);

struct CommentContextParams {
  std::string comment;
  std::vector<std::string> add;
  std::vector<std::string> remove;
  bool operator==(const CommentContextParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentContextParams>);

// `message.block_update`: a fenced block of a message rewritten from the page, by its
// place among the message's blocks (`index`) or among those of its info word whose
// text equals `base` (`nth`).
struct MessageBlockUpdateParams {
  std::string comment;
  std::string message;
  std::string lang;
  std::optional<std::uint64_t> index;
  std::uint64_t nth = 0;
  std::string base;
  std::string source;
  bool operator==(const MessageBlockUpdateParams&) const = default;
};
const record::Struct& describe(record::Tag<MessageBlockUpdateParams>);

// The answer of the methods that change one thread: the thread's fields, then its
// address and, when set, a hint for the writer.
struct CommentResult {
  Comment comment;
  std::string url;
  std::optional<std::string> hint;
  bool operator==(const CommentResult&) const = default;
};
const record::Struct& describe(record::Tag<CommentResult>);

struct ExportResult {
  std::string markdown;
  std::uint64_t threads = 0;
  bool operator==(const ExportResult&) const = default;
};
const record::Struct& describe(record::Tag<ExportResult>);

// comment.check_ins and comment.auto_resolve: a thread's switch.
struct CheckInsParams {
  std::string target;
  bool on = false;
  bool operator==(const CheckInsParams&) const = default;
};
const record::Struct& describe(record::Tag<CheckInsParams>);

struct AutoResolveParams {
  std::string target;
  bool on = false;
  bool operator==(const AutoResolveParams&) const = default;
};
const record::Struct& describe(record::Tag<AutoResolveParams>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/comment_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EmbedInput);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentAddParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentReplyParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentEditParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentListParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentSeenParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentTitleParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ResolveParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiscardParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ExportParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FavoriteParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentContextParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::MessageBlockUpdateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CommentResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ExportResult);
