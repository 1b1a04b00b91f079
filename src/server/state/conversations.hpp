#pragma once
// Conversations in the state: starting a thread, answering in it, changing a message,
// its title, its pages, its flags, resolving it, taking back a pending one, listing,
// marking seen and writing them out as review notes.
//
// Every handler checks first and changes after: lookups take the state lock briefly
// and work on copies, books load and pages render with the lock released, and the
// change with its events happens in one hold that ends in the commit step
// (commit.hpp). A failure leaves the store as it was and queues no event. Threads,
// replies and attachments are found by exact id. Handlers that read books run on the
// blocking pool.
//
// The records here are the methods' parameter records: each reads by key from an
// object or by position from an array (record.hpp), absent fields taking the
// defaults their members give.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/agent.hpp"
#include "model/anchor.hpp"
#include "model/comment.hpp"
#include "model/reference.hpp"
#include "model/reply.hpp"

namespace zenip::server {

class ServerState;

// A block of a page shown live below a message.
struct EmbedInput {
  std::string page;
  std::optional<std::string> block;
  bool read_only = false;
  bool operator==(const EmbedInput&) const = default;
};
const record::Struct& describe(record::Tag<EmbedInput>);

struct CommentAddParams {
  std::string document;  // id or path
  std::string body;
  std::optional<std::string> page;
  std::vector<std::string> pages;
  std::optional<std::string> diagram;
  std::vector<std::string> attachments;  // attachment ids
  std::optional<std::string> marked;     // attachment id of the marked picture
  model::Anchor anchor = model::AnchorDocument{};  // absent: the whole document
  std::vector<model::RefInput> refs;
  std::optional<std::filesystem::path> file;
  std::optional<std::filesystem::path> root;
  bool excerpt = false;
  model::Author author = model::Author::agent;
  std::optional<model::AgentIdentity> agent;
  std::vector<std::string> to;
  std::optional<std::string> reply_to;
  std::vector<std::string> suggestions;
  std::optional<std::string> as;
  bool pending = false;
  bool open_page = false;
  std::vector<EmbedInput> embeds;
  bool operator==(const CommentAddParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentAddParams>);

struct CommentReplyParams {
  std::string comment;
  std::string body;
  bool working = false;
  std::optional<std::string> waiting;
  std::optional<std::uint64_t> waiting_for;  // seconds
  std::vector<std::string> until;            // wait conditions as written
  std::optional<std::uint64_t> within;       // seconds
  std::vector<std::string> attachments;
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  std::optional<model::Anchor> anchor;
  std::optional<std::string> at;
  std::vector<model::Region> regions;
  std::optional<std::string> marked;
  std::vector<model::RefInput> refs;
  std::optional<std::filesystem::path> file;
  std::optional<std::filesystem::path> root;
  bool excerpt = false;
  model::Author author = model::Author::agent;
  std::optional<model::AgentIdentity> agent;
  std::vector<std::string> to;
  std::optional<std::string> reply_to;
  std::vector<std::string> suggestions;
  std::optional<std::string> as;
  std::vector<EmbedInput> embeds;
  bool operator==(const CommentReplyParams&) const = default;
};
const record::Struct& describe(record::Tag<CommentReplyParams>);

struct CommentEditParams {
  std::string comment;
  std::optional<std::string> reply;  // none: the thread's first message
  std::string body;
  model::Author author = model::Author::agent;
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

// The answer of the methods that change one thread: the thread's fields, then its
// address and, when set, a hint for the writer.
struct CommentResult {
  model::Comment comment;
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

// "{base}/d/{document}/c/{thread}".
std::string thread_url(ServerState& state, const model::Comment& thread);

// ---- starting and answering (comments_add.cpp, comments_reply.cpp)

CommentResult handle_comment_add(ServerState& state, const CommentAddParams& params);
CommentResult handle_comment_reply(ServerState& state, const CommentReplyParams& params);

// ---- whole-thread operations (threads.cpp)

// Resolves (true) or reopens (false); a pending thread is refused.
CommentResult handle_comment_resolve(ServerState& state, std::string_view thread_id, bool resolve);
// `at` given: nothing changes; the thread with a hint that places are not resolved alone.
CommentResult ignore_resolve_at(ServerState& state, std::string_view thread_id);
CommentResult handle_comment_auto_resolve(ServerState& state, std::string_view thread_id, bool on);
CommentResult handle_comment_check_ins(ServerState& state, std::string_view thread_id, bool on);
CommentResult handle_comment_favorite(ServerState& state, std::string_view thread_id, bool favorite);
CommentResult handle_comment_context(ServerState& state, const CommentContextParams& params);
CommentResult handle_comment_edit(ServerState& state, const CommentEditParams& params);
CommentResult handle_comment_title(ServerState& state, std::string_view thread_id,
                                   const std::optional<std::string>& title);
// Takes back a pending thread; answers the removed thread.
model::Comment handle_comment_discard(ServerState& state, std::string_view thread_id);

// ---- listing, seen, export (comments_list.cpp)

std::vector<model::Comment> handle_comment_list(ServerState& state, const CommentListParams& params);
std::vector<model::Seen> handle_comment_seen(ServerState& state, const CommentSeenParams& params);
ExportResult handle_comment_export(ServerState& state, const ExportParams& params);

}  // namespace zenip::server
