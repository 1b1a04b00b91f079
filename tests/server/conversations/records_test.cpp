// The parameter and answer records of the comment methods through the generic record
// checks: keys in declared order, what each form requires, what null means.
#include <gtest/gtest.h>

#include "model/conversations/comment_params.hpp"
#include "support/record_suite.hpp"

namespace zenip::server {
namespace {

// Only the pane is set, so the other fields of the identity keep their defaults. Both message
// records below carry it.
model::AgentIdentity agent() {
  model::AgentIdentity identity;
  identity.pane = "w1:p1";
  return identity;
}

// Each sample fills all the keys its record lists, so a key that is added to a record needs a
// value here as well as a place in `.keys`, at its declared position.
TEST(ConversationRecords, MessageParams) {
  model::CommentAddParams add;
  add.document = "d1";
  add.body = "Look [1]";
  add.page = "index";
  add.pages = {"notes"};
  add.diagram = "mermaid-1";
  add.attachments = {"a1"};
  add.marked = "a2";
  model::AnchorBlock block;
  block.block = "welcome/1";
  add.anchor = block;
  // A place that names just a page. The same object goes into the reply's `refs` further down, so
  // a change here alters both samples.
  model::RefPlace place;
  place.page = "notes";
  add.refs = {place};
  add.file = "/tmp/a.rs";
  add.root = "/tmp";
  add.excerpt = true;
  add.author = model::Author::user;
  add.agent = agent();
  add.to = {"codex"};
  add.reply_to = "claude";
  add.suggestions = {"yes"};
  add.as = "helper";
  add.pending = true;
  add.open_page = true;
  add.embeds = {model::EmbedInput{"notes", "notes/1", true}};
  // `.required` is for parameters sent by name, `.array_required` for those sent by position.
  // `anchor` is not among the nullable keys here, while the reply record lists it there.
  test::check_record(
      {.name = "CommentAddParams",
       .keys = {"document", "body", "page", "pages", "diagram", "attachments", "marked", "anchor", "refs", "file",
                "root", "excerpt", "author", "agent", "to", "reply_to", "suggestions", "as", "pending", "open_page",
                "embeds"},
       .required = {"document", "body"},
       .array_required = {"document", "body"},
       .nullable = {"page", "diagram", "marked", "file", "root", "agent", "reply_to", "as"},
       .enums = {"author"}},
      add);

  model::CommentReplyParams reply;
  reply.comment = "c1";
  reply.body = "Done";
  reply.working = true;
  reply.waiting = "the build";
  reply.waiting_for = 60;
  reply.until = {"time 10m"};
  reply.within = 600;
  reply.attachments = {"a1"};
  reply.page = "index";
  reply.diagram = "mermaid-1";
  // The other kind of anchor than the block used for the add record, so both alternatives go
  // through the checks.
  reply.anchor = model::AnchorDocument{};
  reply.at = "r1";
  model::Region region;
  region.x = 0.5;
  region.y = 0.5;
  reply.regions = {region};
  reply.marked = "a2";
  reply.refs = {place};
  reply.file = "/tmp/a.rs";
  reply.root = "/tmp";
  reply.excerpt = true;
  reply.author = model::Author::user;
  reply.agent = agent();
  reply.to = {"codex"};
  reply.reply_to = "claude";
  reply.suggestions = {"ok"};
  reply.as = "helper";
  // No value in the middle and `false` at the end, the counterpart of the full embed in the add
  // sample.
  reply.embeds = {model::EmbedInput{"notes", std::nullopt, false}};
  test::check_record(
      {.name = "CommentReplyParams",
       .keys = {"comment", "body", "working", "waiting", "waiting_for", "until", "within", "attachments", "page",
                "diagram", "anchor", "at", "regions", "marked", "refs", "file", "root", "excerpt", "author", "agent",
                "to", "reply_to", "suggestions", "as", "embeds"},
       .required = {"comment", "body"},
       .array_required = {"comment", "body"},
       .nullable = {"waiting", "waiting_for", "within", "page", "diagram", "anchor", "at", "marked", "file", "root",
                    "agent", "reply_to", "as"},
       .enums = {"author"}},
      reply);

  // By name, `reply` may be left out. By position it cannot, because `body` comes after it: an
  // edit of the first message has to be sent as ["c1", null, "text"].
  test::check_record({.name = "CommentEditParams",
                      .keys = {"comment", "reply", "body", "author"},
                      .required = {"comment", "body"},
                      .array_required = {"comment", "reply", "body"},
                      .nullable = {"reply"},
                      .enums = {"author"}},
                     model::CommentEditParams{"c1", "r1", "text", model::Author::user});
}

TEST(ConversationRecords, ThreadParams) {
  // Nothing is required, so an empty object lists with the defaults. `include_resolved` is missing
  // from the nullable keys on purpose: it may be absent, but null is an error. The sample is
  // filled by member position, so swapping two text members of the struct would still compile and
  // only show up in these checks.
  test::check_record({.name = "CommentListParams",
                      .keys = {"session", "document", "page", "include_resolved", "for"},
                      .nullable = {"session", "document", "page", "for"}},
                     model::CommentListParams{"work", "d1", "index", true, "claude"});
  test::check_record({.name = "CommentSeenParams",
                      .keys = {"comments", "document", "until"},
                      .nullable = {"document", "until"}},
                     model::CommentSeenParams{{"c1"}, "d1", time::Timestamp::from_unix(1797000000)});
  // `title` may be absent by name, yet the positional form needs it written out, as null if there
  // is none. The checked name is shorter than the C++ type's.
  test::check_record({.name = "TitleParams",
                      .keys = {"target", "title"},
                      .required = {"target"},
                      .array_required = {"target", "title"},
                      .nullable = {"title"}},
                     model::CommentTitleParams{"c1", "A title"});
  test::check_record({.name = "ResolveParams", .keys = {"target", "at"}, .required = {"target"},
                      .array_required = {"target"}, .nullable = {"at"}},
                     model::ResolveParams{"c1", "r1"});
  test::check_record({.name = "DiscardParams", .keys = {"comment"}, .required = {"comment"},
                      .array_required = {"comment"}},
                     model::DiscardParams{"c1"});
  // All three keys are optional, and only the two that narrow the export accept null.
  test::check_record({.name = "ExportParams", .keys = {"document", "session", "include_resolved"},
                      .nullable = {"document", "session"}},
                     model::ExportParams{"d1", "work", true});
  // The switch has no default: a call has to say true or false, in either form.
  test::check_record({.name = "FavoriteParams", .keys = {"comment", "favorite"}, .required = {"comment", "favorite"},
                      .array_required = {"comment", "favorite"}},
                     model::FavoriteParams{"c1", true});
  // The two page lists may be absent but not null. Only the thread is required, in both forms.
  test::check_record({.name = "CommentContextParams", .keys = {"comment", "add", "remove"}, .required = {"comment"},
                      .array_required = {"comment"}},
                     model::CommentContextParams{"c1", {"index"}, {"notes"}});
}

}  // namespace
}  // namespace zenip::server
