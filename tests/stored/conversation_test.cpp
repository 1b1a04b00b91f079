// Conversations as the store holds them: comments, replies, notices, rule questions,
// attachments, code marks and references, read from the parsed file.
#include <gtest/gtest.h>

#include "model/conversations/comment.hpp"
#include "model/events/event.hpp"
#include "stored/stored_cases.hpp"

namespace zenip::stored {
namespace {

using namespace model;

// Feeds JSON texts to the readers of the conversation records and checks what comes back. The
// tables given to check pair an input with an expectation: wrote(...) holds the text the record is
// written back as, a leading "= " introduces another input that must read the same, and other text
// is the error message. Rows build on key strings without braces, so that object can add further
// keys to them. Those strings and the minimal objects made from them are namespace-scope values
// initialised in order of definition, so each must stay below the strings it uses.
const std::string comment_keys = R"("id":"c1","document_id":"d1","author":"user","body":"b","status":"open",)"
                                 R"("created_at":)" + t + R"(,"updated_at":)" + t;
// The yardstick for rows that expect a key to be ignored or defaulted: such input must read the
// same as this object. Putting an optional key in here would weaken those rows.
const std::string comment_min = object(comment_keys);

// Separates two kinds of absent value. Optional keys such as title and agent take null as if the
// key were not there, while defaulted ones such as replies, auto_resolve and revision may be left
// out but refuse null.
TEST(StoredComment, KeysDefaultsAndForms) {
  // The first row shows which defaults reach the file: context, revision and replies are written
  // even when empty or zero, while auto_resolve is not. A wrong value is reported as it is read,
  // before absent keys are looked for, so the row with a null body names the null and not its
  // missing created_at. Among absent keys the first in field order is named: without author and
  // body, the message is about author. The null created_at row cuts comment_keys before its own
  // created_at, so that the key occurs once.
  check<Comment>({
      {comment_min, wrote(R"({"id":"c1","document_id":"d1","context":[],"author":"user","body":"b",)"
                          R"("status":"open","created_at":"2024-05-01T08:00:00Z",)"
                          R"("updated_at":"2024-05-01T08:00:00Z","revision":0,"replies":[]})")},
      {R"({"updated_at":)" + t + R"(,"created_at":)" + t +
           R"(,"status":"open","body":"b","author":"user","document_id":"d1","id":"c1"})",
       "= " + comment_min},
      {R"({"id":"c1","document_id":"d1","status":"open","created_at":)" + t + R"(,"updated_at":)" + t + "}",
       "missing field `author`"},
      {R"({"id":"c1","document_id":"d1","author":"user","body":"b","status":"open","created_at":)" + t + "}",
       "missing field `updated_at`"},
      {object(comment_keys, R"("title":null,"resolved_at":null,"session_id":null,"agent":null)"), "= " + comment_min},
      {object(comment_keys, R"("future":{"id":1,"nested":{"deep":[]}})"), "= " + comment_min},
      {R"({"id":"c1","document_id":"d1","author":"user","body":null,"status":"open"})",
       "invalid type: null, expected a string"},
      {object(comment_keys, R"("replies":null)"), "invalid type: null, expected a sequence"},
      {object(comment_keys, R"("auto_resolve":null)"), "invalid type: null, expected a boolean"},
      {object(comment_keys, R"("revision":null)"), "invalid type: null, expected u64"},
      {object(comment_keys, R"("revision":2.0)"), "invalid type: floating point `2.0`, expected u64"},
      {object(comment_keys, R"("revision":-1)"), "invalid value: integer `-1`, expected u64"},
      {R"({"created_at":null,)" + comment_keys.substr(0, comment_keys.find(R"(,"created_at")")) + "}",
       "invalid type: null, expected an RFC 3339 formatted date and time string"},
      {object(comment_keys, R"("agent":5)"), "invalid type: integer `5`, expected struct AgentIdentity"},
      {object(comment_keys, R"("to":["lead",5])"), "invalid type: integer `5`, expected a string"},
  });
}

// An enumeration value may be a plain string or an object whose single key is the variant and
// whose value is null; {"resolved":null} reads as "resolved". Names are case-sensitive, so "Open"
// is refused.
TEST(StoredComment, Enumerations) {
  // Left without its closing brace: each row appends the status and the brace. Starting from
  // comment_keys instead would give the object two status keys.
  const std::string without_status = R"({"id":"c1","document_id":"d1","author":"user","body":"b","created_at":)" +
                                     t + R"(,"updated_at":)" + t;
  const std::string without_author = R"({"id":"c1","document_id":"d1","status":"open","body":"b","created_at":)" +
                                     t + R"(,"updated_at":)" + t;
  // The wording of the message depends on the number of variants: three are listed after "one of",
  // two are joined with "or". An empty object fails for lack of a key, and {"open":1} fails on the
  // value, since only null may stand there.
  check<Comment>({
      {without_status + R"(,"status":"closed"})",
       "unknown variant `closed`, expected one of `open`, `resolved`, `pending`"},
      {without_status + R"(,"status":"Open"})",
       "unknown variant `Open`, expected one of `open`, `resolved`, `pending`"},
      {without_status + R"(,"status":{"resolved":null}})", "= " + without_status + R"(,"status":"resolved"})"},
      {without_status + R"(,"status":{}})", "invalid value: map, expected map with a single key"},
      {without_status + R"(,"status":{"open":1}})", "invalid type: integer `1`, expected unit"},
      {without_status + R"(,"status":true})", "invalid type: boolean `true`, expected string or map"},
      {without_author + R"(,"author":"human"})", "unknown variant `human`, expected `user` or `agent`"},
      {without_author + R"(,"author":{"agent":null}})", "= " + without_author + R"(,"author":"agent"})"},
  });
}

// Most records may also be given as an array of their fields in order, where trailing defaulted
// fields can be left off. Asked is an exception and takes objects only.
TEST(StoredComment, NestedListsAndPositionalForm) {
  const std::string reply_object = R"({"id":"r1","author":"user","body":"hi","created_at":)" + t + "}";
  // In a context entry page wins over diagram when both are given, and an error inside an entry is
  // replaced by the general "did not match any variant" text. For arrays, the length in the
  // message is the position of the first required element that is absent, not the size of the
  // array. Eleven elements give 13, because positions 11 and 12 have defaults and created_at sits
  // at 13; three elements give 7, the position of author. The 32-element row needs 31 acceptable
  // values first, or an earlier error would hide the one about the extra element.
  check<Comment>({
      {object(comment_keys, R"("context":[{"page":"a.md","diagram":"x.mmd"}])"),
       "= " + object(comment_keys, R"("context":[{"page":"a.md"}])")},
      {object(comment_keys, R"("context":[{"diagram":"x.mmd","other":1}])"),
       "= " + object(comment_keys, R"("context":[{"diagram":"x.mmd"}])")},
      {object(comment_keys, R"("context":["a.md"])"), "data did not match any variant of untagged enum ContextEntry"},
      {object(comment_keys, R"("context":[["a.md"]])"),
       "data did not match any variant of untagged enum ContextEntry"},
      {object(comment_keys, R"("context":[{"page":5}])"),
       "data did not match any variant of untagged enum ContextEntry"},
      {object(comment_keys, R"("asked":[["check_in",1]])"), "invalid type: sequence, expected struct Asked"},
      {object(comment_keys, R"("replies":[["r1","user","hi",)" + t + "]]"),
       "= " + object(comment_keys, R"("replies":[)" + reply_object + "]")},
      {object(comment_keys, R"("resolved_places":[["c1",)" + t + "]]"),
       "= " + object(comment_keys, R"("resolved_places":[{"message":"c1","at":)" + t + "}]")},
      {object(comment_keys, R"("resolved_places":[{"message":"c1"}])"), "missing field `at`"},
      {R"(["c1","d1",null,[],null,[],[],"user","b",null,"open",false,[],)" + t + "," + t + "]", "= " + comment_min},
      {R"(["c1","d1",null,[],null,[],[],"user","b",null,"open"])",
       "invalid length 13, expected struct Comment with 31 elements"},
      {R"(["c1","d1",null])", "invalid length 7, expected struct Comment with 31 elements"},
      {R"(["c1","d1",null,[],null,[],[],"user","b",null,"open",false,[],)" + t + "," + t +
           ",0,null,null,[],null,[],[],[],[],[],null,null,null,null,[],false,1]",
       "invalid length 32, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct Comment"},
  });
}

// A reply made of these four keys is written back unchanged, so unlike a comment it gains no
// defaulted keys in the file.
const std::string reply_keys = R"("id":"r1","author":"user","body":"b","created_at":)" + t;
const std::string reply_min = object(reply_keys);

// With both body and created_at absent the message names body, the earlier field. The nullable
// keys here are waiting, edited_at, waiting_for, within and agent; working and attachments refuse
// null.
TEST(StoredReply, KeysDefaultsAndForms) {
  // A wait condition looks for its own text before the kind, so the row without text does not
  // complain about anything else, and it has no array form. A reply does: its four required fields
  // come first, so ["r1","user","b",t] is complete although the struct has 20 elements, and three
  // elements fail at position 3, created_at.
  check<Reply>({
      {reply_min, wrote(reply_min)},
      {R"({"id":"r1","author":"user","created_at":)" + t + "}", "missing field `body`"},
      {R"({"id":"r1","author":"user"})", "missing field `body`"},
      {R"({"id":"r1","author":"bot","body":"b","created_at":)" + t + "}",
       "unknown variant `bot`, expected `user` or `agent`"},
      {R"({"id":"r1","author":{"agent":null},"body":"b","created_at":)" + t + "}",
       std::string("= ") + R"({"id":"r1","author":"agent","body":"b","created_at":)" + t + "}"},
      {object(reply_keys, R"("waiting":null,"edited_at":null,"waiting_for":null,"within":null,"agent":null)"),
       "= " + reply_min},
      {object(reply_keys, R"("working":null)"), "invalid type: null, expected a boolean"},
      {object(reply_keys, R"("attachments":null)"), "invalid type: null, expected a sequence"},
      {object(reply_keys, R"("waiting_for":-3)"), "invalid value: integer `-3`, expected u64"},
      {object(reply_keys, R"("until":[["queue"]])"), "invalid type: sequence, expected struct Condition"},
      {object(reply_keys, R"("until":[{"text":"merged","kind":"queue","queue":"merge"}])"),
       wrote(object(reply_keys, R"("until":[{"text":"merged","kind":"queue","queue":"merge"}])"))},
      {object(reply_keys, R"("until":[{"kind":"queue","queue":"merge"}])"), "missing field `text`"},
      {object(reply_keys, R"("until":[{"text":"merged"}])"), "missing field `kind`"},
      // a wait condition's kind may also be given by its position among the kinds
      {object(reply_keys, R"("until":[{"text":"merged","kind":0,"queue":"merge"}])"),
       "= " + object(reply_keys, R"("until":[{"text":"merged","kind":"queue","queue":"merge"}])")},
      {R"(["r1","user","b",)" + t + "]", "= " + reply_min},
      {R"(["r1","user","b"])", "invalid length 3, expected struct Reply with 20 elements"},
  });
}

// The record's own at is checked before kind, and kind before the keys that kind needs.
// {"to":"lead"} lacks both at and kind and is reported for at; a check_in with at but no n is
// reported for n.
TEST(StoredAsked, OwnKeysThenTheCheck) {
  // An absent to becomes the empty string and is written as such, yet null is refused. In the
  // written text kind and n come ahead of at, although at is checked first on reading. The kind
  // may be a number counted from zero: 2 reads as expired. Keys that the chosen kind does not use,
  // like extra, are dropped.
  check<Asked>({
      {R"({"kind":"check_in","n":1,"at":)" + t + "}", wrote(R"({"kind":"check_in","n":1,"at":)" + t + R"(,"to":""})")},
      {R"({"kind":"check_in","n":1,"at":)" + t + R"(,"to":null})", "invalid type: null, expected a string"},
      {R"({"kind":"check_in","n":1})", "missing field `at`"},
      {R"({"to":"lead"})", "missing field `at`"},
      {R"({"at":)" + t + "}", "missing field `kind`"},
      {R"({"kind":"expired","at":)" + t + R"(,"extra":1})", std::string("= ") + R"({"kind":"expired","at":)" + t + "}"},
      {R"({"kind":2,"at":)" + t + "}", std::string("= ") + R"({"kind":"expired","at":)" + t + "}"},
      {R"({"kind":"check_in","at":)" + t + "}", "missing field `n`"},
      {R"(["check_in"])", "invalid type: sequence, expected struct Asked"},
  });
}

// The event's seq and ts are checked before the kind that selects the payload. Because payload
// keys sit beside the event's own in one object, there is no array form: even an array with a
// value for each of the five keys is refused as a sequence.
TEST(StoredEvent, OwnKeysFirstThenThePayload) {
  // This kind needs no payload keys of its own, so the rows can vary the event's keys without a
  // payload error getting in the way.
  const std::string closed = R"({"seq":1,"ts":)" + t + R"(,"kind":"session_closed"})";
  check<Event>({
      {closed, wrote(closed)},
      {R"({"seq":1,"ts":)" + t + R"(,"session_id":null,"document_id":null,"kind":"session_closed"})", same + closed},
      {R"({"ts":)" + t + "}", "missing field `seq`"},
      {R"({"seq":1,"kind":"session_closed"})", "missing field `ts`"},
      {R"({"seq":1,"ts":)" + t + "}", "missing field `kind`"},
      {R"({"seq":1,"ts":)" + t + R"(,"session_id":5,"kind":"session_closed"})",
       "invalid type: integer `5`, expected a string"},
      {R"({"seq":1,"ts":null,"kind":"session_closed"})",
       "invalid type: null, expected an RFC 3339 formatted date and time string"},
      {R"({"seq":-1,"ts":)" + t + R"(,"kind":"session_closed"})", "invalid value: integer `-1`, expected u64"},
      {R"([1,)" + t + R"(,null,null,"session_closed"])", "invalid type: sequence, expected struct Event"},
  });
}

// The at key is last on purpose: a row below cuts the string at it to put change in between, which
// is where the written form has it.
const std::string notice_keys = R"("kind":"joined","agent":"lead","at":)" + t;
const std::string notice_min = object(notice_keys);

// A null change is the same as none, but an empty one is kept and written as {}. An empty array is
// read as that same empty change, since its fields have defaults, though a null pending inside it
// is still refused.
TEST(StoredNotice, KeysDefaultsAndForms) {
  // Adding a kind of notice changes the list in the "unknown variant" message, which names the
  // kinds in order. In the array form at is the last of nine elements and the ones just before it
  // have defaults, so ["joined","lead"] is reported with length 8, the position of at. Rules
  // inside a notice accept pairs as well: ["wright","write"] is heard, then correct.
  check<Notice>({
      {notice_min, wrote(notice_min)},
      {R"({"kind":"joined","agent":"lead","to":"x","message":"c1","rules":[],"change":{}})", "missing field `at`"},
      {R"({"at":)" + t + "}", "missing field `kind`"},
      {R"({"kind":{"joined":null},"agent":"lead","at":)" + t + "}", "= " + notice_min},
      {R"({"kind":"arrived","agent":"lead","at":)" + t + "}",
       "unknown variant `arrived`, expected one of `joined`, `left`, `forwarded`, `redirected`, `withheld`, "
       "`permission`, `learned`, `not_learned`, `switched`, `stopped`, `not_switched`"},
      {object(notice_keys, R"("permission":null,"change":null,"released":null,"to":null,"message":null)"),
       "= " + notice_min},
      {object(notice_keys, R"("rules":null)"), "invalid type: null, expected a sequence"},
      {R"({"kind":"joined","agent":"lead","at":null})",
       "invalid type: null, expected an RFC 3339 formatted date and time string"},
      {object(notice_keys, R"("rules":[["wright","write"]])"),
       "= " + object(notice_keys, R"("rules":[{"heard":"wright","correct":"write"}])")},
      {object(notice_keys, R"("rules":[{"heard":"wright"}])"), "missing field `correct`"},
      {object(notice_keys, R"("change":{})"), wrote(object(notice_keys.substr(0, notice_keys.find(",\"at\"")),
                                                           R"("change":{},"at":)" + t))},
      {object(notice_keys, R"("change":[])"), "= " + object(notice_keys, R"("change":{})")},
      {object(notice_keys, R"("change":{"pending":null})"), "invalid type: null, expected a boolean"},
      {object(notice_keys, R"("permission":{"id":"p1"})"), "missing field `collaborator`"},
      {R"(["joined","lead"])", "invalid length 8, expected struct Notice with 9 elements"},
      {R"(["joined","lead",null,null,null,null,[],null,)" + t + "]", "= " + notice_min},
  });
}

TEST(StoredRuleQuestion, KeysAndNumbers) {
  // The score is deliberately the integer 1: it is accepted for a floating-point field and written
  // back as 1.0, which the first row checks.
  const std::string question = R"({"message":"r1","heard":"wright","correct":"write","score":1,"ambiguous":0.25})";
  // The fields shown here have no defaults, so an array of four stops at position 4, where
  // ambiguous is expected.
  check<dictation::RuleQuestion>({
      {question, wrote(R"({"message":"r1","heard":"wright","correct":"write","score":1.0,"ambiguous":0.25})")},
      {R"({"message":"r1","heard":"wright","correct":"write","score":"high","ambiguous":0.25})",
       R"(invalid type: string "high", expected f64)"},
      {R"({"message":"r1","heard":"wright","correct":"write","ambiguous":0.25})", "missing field `score`"},
      {R"(["r1","wright","write",1,0.25])", "= " + question},
      {R"(["r1","wright","write",1])", "invalid length 4, expected struct RuleQuestion with 5 elements"},
  });
}

TEST(StoredAttachmentAndCodeMark, KeysAndForms) {
  const std::string attachment = R"({"id":"a1","name":"shot.png","path":"/tmp/a1.png","mime":"image/png","size":12})";
  // The path has its own message, "expected path string", where other text fields say "expected a
  // string". Five elements are needed in the array form, so four fail at position 4, the size.
  check<Attachment>({
      {attachment, wrote(attachment)},
      {R"({"id":"a1","name":"shot.png","path":"/tmp/a1.png","mime":"image/png"})", "missing field `size`"},
      {R"({"id":"a1","path":"/tmp/a1.png","mime":"image/png"})", "missing field `name`"},
      {R"({"id":"a1","name":"shot.png","path":null,"mime":"image/png","size":12})",
       "invalid type: null, expected path string"},
      {R"({"id":"a1","name":"shot.png","path":"/tmp/a1.png","mime":"image/png","size":-1})",
       "invalid value: integer `-1`, expected u64"},
      {R"(["a1","shot.png","/tmp/a1.png","image/png",12])", "= " + attachment},
      {R"(["a1","shot.png","/tmp/a1.png","image/png"])", "invalid length 4, expected struct Attachment with 5 elements"},
  });
  // The numbers are 32-bit unsigned: 4294967295 is the largest that fits, so 4294967296 is refused
  // and not wrapped to 0. Leaving out lang is fine in both forms, and [1,4,2] is complete, but a
  // null lang is refused because the field is defaulted, not optional.
  check<CodeMark>({
      {R"({"n":1,"line":4,"block":2})", wrote(R"({"n":1,"line":4,"block":2})")},
      {R"({"n":4294967296,"line":4,"block":2})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"n":1,"line":4,"block":2,"lang":null})", "invalid type: null, expected a string"},
      {R"([1,4,2])", "= " + std::string(R"({"n":1,"line":4,"block":2})")},
      {R"([1,4])", "invalid length 2, expected struct CodeMark with 4 elements"},
  });
}

// Errors from nested records come through unchanged: a position whose before lacks text is
// reported as a missing text, with no mention of position.
TEST(StoredReference, KeysNestedRecordsAndForms) {
  // Kept as a bare key and value so that rows can place it before or after the key under test.
  const std::string anchor = R"("anchor":{"type":"node","key":"A"})";
  const std::string min = R"({"n":1,)" + anchor + "}";
  // In the array form the anchor is at position 3, after n and two nullable fields; [1] is
  // therefore reported with length 3, and [1,null,null,anchor] is complete. A position needs at
  // least block and line, so ["b1",3] passes and ["b1"] fails at 1. The anchor's array form is its
  // type followed by its fields, but the bare string "node" is refused even though it names a
  // type.
  check<Reference>({
      {min, wrote(min)},
      {R"({"page":"a.md"})", "missing field `n`"},
      {R"({"n":1,"page":"a.md"})", "missing field `anchor`"},
      {R"({"n":-1,)" + anchor + "}", "invalid value: integer `-1`, expected u32"},
      {R"({"n":4294967296,)" + anchor + "}", "invalid value: integer `4294967296`, expected u32"},
      {R"({"n":1.0,)" + anchor + "}", "invalid type: floating point `1.0`, expected u32"},
      {R"({"n":1,"page":null,)" + anchor + "}", "= " + min},
      {R"({"n":1,"page":5,)" + anchor + "}", "invalid type: integer `5`, expected a string"},
      {R"({"n":1,"excerpt":null,)" + anchor + "}", "invalid type: null, expected a boolean"},
      {R"({"n":1,"later":{"x":[1]},)" + anchor + "}", "= " + min},
      {R"({"n":1,"anchor":{"type":"node","key":"A"},"position":["b1",3]})",
       wrote(R"({"n":1,"anchor":{"type":"node","key":"A"},"position":{"block":"b1","line":3}})")},
      {R"({"n":1,)" + anchor + R"(,"position":["b1"]})", "invalid length 1, expected struct Position with 5 elements"},
      {R"({"n":1,)" + anchor + R"(,"position":{"block":"b1","line":3,"before":{"key":"k"}}})",
       "missing field `text`"},
      {R"({"n":1,)" + anchor + R"(,"file":{"root":"/r","kind":"code","path":"a.rs"}})",
       wrote(R"({"n":1,)" + anchor + R"(,"file":{"root":"/r","kind":"code","path":"a.rs"}})")},
      {R"({"n":1,)" + anchor + R"(,"file":{"root":"/r","kind":"code"}})", "missing field `path`"},
      {R"({"n":1,)" + anchor + R"(,"marked":["a1","m.png","/tmp/m.png","image/png",3]})",
       std::string("= ") + R"({"n":1,)" + anchor +
           R"(,"marked":{"id":"a1","name":"m.png","path":"/tmp/m.png","mime":"image/png","size":3}})"},
      {R"([1])", "invalid length 3, expected struct Reference with 8 elements"},
      {R"([1,null,null,{"type":"node","key":"A"}])", "= " + min},
      // the anchor: an object by its `type`, or an array whose first element names it
      {R"({"n":1,"anchor":["node","A"]})", "= " + min},
      {R"({"n":1,"anchor":{"key":"A"}})", "missing field `type`"},
      {R"({"n":1,"anchor":{"type":"spot"}})",
       "unknown variant `spot`, expected one of `node`, `edge`, `point`, `source`, `block`, `message`, `document`"},
      {R"({"n":1,"anchor":"node"})", R"(invalid type: string "node", expected internally tagged enum Anchor)"},
  });
  // Compares two readings directly: an empty refs list must leave the comment as if the key were
  // absent.
  EXPECT_EQ(read_stored<Comment>(object(comment_keys, R"("refs":[])")), read_stored<Comment>(comment_min));
  // A bad element in refs keeps its own message, unlike a bad context entry, whose cause is lost
  // in the general text.
  EXPECT_EQ(read_stored<Comment>(object(comment_keys, R"("refs":["x"])")),
            R"(invalid type: string "x", expected struct Reference)");
}

}  // namespace
}  // namespace zenip::stored
