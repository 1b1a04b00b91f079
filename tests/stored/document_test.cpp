// Documents with their reading positions, drafted and seen question blocks, and the
// pending GitHub review comments, as the store holds them, read from the parsed file.
#include <gtest/gtest.h>

#include "model/documents/document.hpp"
#include "model/questions/question.hpp"
#include "stored/stored_cases.hpp"

namespace zenip::stored {
namespace {

using namespace model;


// Checks how documents, reading positions, question blocks and GitHub drafts are read from JSON
// and written back. The tables work by pairs: an input, then the text it is written as, an input
// it must equal (marked by same), or the error message. Each record is tried with absent, null and
// mistyped keys, then in its array form, where the reported length is the position of the first
// required element that is absent. The key strings have no braces, so rows can extend them through
// object, and must be defined before the objects built from them.
const std::string document_keys =
    R"("id":"d1","path":"/w/book","title":"Book","format":"book","created_at":)" + t + R"(,"updated_at":)" + t;
const std::string document_min = object(document_keys);

// A null kind, session_id or reading counts as absent, while favorites and folds refuse null. An
// empty folds map is dropped, but an empty page entry inside folds is kept.
TEST(StoredDocument, KeysDefaultsAndForms) {
  // Revision and closed are written even at their defaults, so a minimal document gains two keys
  // when written. The row with 18446744073709551615, the largest 64-bit unsigned value, shows that
  // the number keeps its exact digits, and 2.0 is refused although it is whole. In the array form
  // created_at and updated_at are at positions 6 and 7: four elements are reported as length 6,
  // and eight are enough. An empty array does not pass for an empty map, as the last row shows.
  check<Document>({
      {document_min, wrote(object(document_keys, R"("revision":0,"closed":false)"))},
      {R"({"id":"d1","path":"/w/book","title":"Book","format":"book","created_at":)" + t + "}",
       "missing field `updated_at`"},
      {R"({"id":"d1","path":"/w/book","format":"book","updated_at":)" + t + "}", "missing field `title`"},
      {R"({"id":"d1","path":5})", "invalid type: integer `5`, expected path string"},
      {R"({"id":"d1","title":5})", "invalid type: integer `5`, expected a string"},
      {object(document_keys, R"("kind":null,"session_id":null,"reading":null)"), same + document_min},
      {object(document_keys, R"("revision":-1)"), "invalid value: integer `-1`, expected u64"},
      {object(document_keys, R"("revision":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {object(document_keys, R"("revision":2.0)"), "invalid type: floating point `2.0`, expected u64"},
      {object(document_keys, R"("revision":18446744073709551615)"),
       wrote(object(document_keys, R"("revision":18446744073709551615,"closed":false)"))},
      {object(document_keys, R"("favorites":null)"), "invalid type: null, expected a sequence"},
      {object(document_keys, R"("folds":null)"), "invalid type: null, expected a map"},
      {object(document_keys, R"("folds":{"a.md":{"k":1}})"), "invalid type: integer `1`, expected a boolean"},
      {object(document_keys, R"("folds":{"a.md":[]})"), "invalid type: sequence, expected a map"},
      {object(document_keys, R"("folds":{})"), same + document_min},
      // both levels of the folds are kept in key order, whatever the file's order
      {object(document_keys, R"("folds":{"b.md":{"z":true,"a":false},"a.md":{}})"),
       wrote(object(document_keys, R"("revision":0,"closed":false,"folds":{"a.md":{},"b.md":{"a":false,"z":true}})"))},
      {object(document_keys, R"("reading":{})"), "missing field `page`"},
      {object(document_keys, R"("reading":{"page":"a.md"})"), "missing field `at`"},
      {object(document_keys, R"("reading":5)"), "invalid type: integer `5`, expected struct Reading"},
      {object(document_keys, R"("later":{"x":[{}]})"), same + document_min},
      {R"(["d1","/w/book","Book","book"])", "invalid length 6, expected struct Document with 13 elements"},
      {R"(["d1","/w/book","Book","book",null,null,)" + t + "," + t + "]", same + document_min},
      {R"(["d1","/w/book","Book","book",null,null,)" + t + "," + t + R"(,0,false,null,[],[]])",
       "invalid type: sequence, expected a map"},
  });
}

TEST(StoredReading, KeysNumbersAndOpaqueValues) {
  const std::string min = R"({"page":"a.md","at":)" + t + "}";
  // Opaque values keep their key order and number forms: z stays ahead of a, and top stays 40
  // while the scroll beside it turns from 2 into 2.0. The two keys themselves are written in field
  // order, conversation_scroll before peek. A time may use a space and UTC in place of T and Z,
  // but one without any offset ends too early. Since at is the last of eleven elements and those
  // between page and at have defaults, one element and ten elements both report length 10.
  check<Reading>({
      {min, wrote(R"({"page":"a.md","scroll":0.0,"at":)" + t + "}")},
      {R"({"page":"a.md","scroll":3,"at":)" + t + "}", wrote(R"({"page":"a.md","scroll":3.0,"at":)" + t + "}")},
      {R"({"page":"a.md","scroll":null})", "invalid type: null, expected f64"},
      {R"({"page":"a.md","scroll":"top"})", R"(invalid type: string "top", expected f64)"},
      // The pages' own state beside the conversation is kept as the JSON they sent,
      // whatever its shape, and written back so.
      {R"({"page":"a.md","peek":{"comment":"c1","places":[{"root":"/r","path":"a.rs","line":3}],"index":0,)"
       R"("shown":{"kind":"file","root":"/r","path":"a.rs","branch":"dev"},"atPlace":false,"blink":false},)"
       R"("conversation_scroll":"end","at":)" + t + "}",
       wrote(R"({"page":"a.md","scroll":0.0,"conversation_scroll":"end","peek":{"comment":"c1","places":)"
             R"([{"root":"/r","path":"a.rs","line":3}],"index":0,"shown":{"kind":"file","root":"/r","path":"a.rs",)"
             R"("branch":"dev"},"atPlace":false,"blink":false},"at":)" + t + "}")},
      {R"({"page":"a.md","scroll":2,"peek":{"z":1,"a":[1,{"y":-2,"x":0.5}]},"conversation_scroll":{"top":40},"at":)" + t + "}",
       wrote(R"({"page":"a.md","scroll":2.0,"conversation_scroll":{"top":40},"peek":{"z":1,"a":[1,{"y":-2,"x":0.5}]},"at":)" +
             t + "}")},
      {R"({"page":"a.md","peek":null,"conversation_scroll":null,"at":)" + t + "}", same + min},
      {R"({"page":"a.md","place":["b1",0.5],"at":)" + t + "}",
       same + R"({"page":"a.md","place":{"block":"b1","share":0.5},"at":)" + t + "}"},
      {R"({"page":"a.md","place":["b1"]})", "invalid length 1, expected struct ReadingPlace with 2 elements"},
      {R"({"page":"a.md","place":{"block":"b1"}})", "missing field `share`"},
      {R"({"page":"a.md","at":"2024-05-01 08:00:00UTC"})", same + min},
      {R"({"page":"a.md","at":"2024-05-01T08:00:00"})", "premature end of input"},
      {R"(["a.md",[],null,null,0,null,null,null,null,null])",
       "invalid length 10, expected struct Reading with 11 elements"},
      {R"(["a.md"])", "invalid length 10, expected struct Reading with 11 elements"},
      {R"(["a.md",[],null,null,0,null,null,null,null,null,)" + t + "]", same + min},
  });
}

TEST(StoredQuestionBlocks, DraftsAnswersAndSeenBlocks) {
  // Unrelated to the namespace-scope string of the same name further down, which belongs to the
  // GitHub drafts.
  const std::string draft_keys = R"("document":"d1","page":"q.md","id":"q1")";
  const std::string draft_empty = R"({)" + draft_keys + R"(,"answers":{},"updated_at":)" + t + "}";
  // The answers key is required even when there are none, and is written as {}. Answers are
  // written in key order, so b, a becomes a, b. An answer's array form is choice, other, note,
  // dismissed; an empty answer is written with choice as [] and without dismissed, which appears
  // here only when true.
  check<QuestionsDraft>({
      {draft_empty, wrote(draft_empty)},
      {R"({)" + draft_keys + R"(,"updated_at":)" + t + "}", "missing field `answers`"},
      {R"({)" + draft_keys + R"(,"answers":[]})", "invalid type: sequence, expected a map"},
      {R"({)" + draft_keys + R"(,"answers":{"a":5}})", "invalid type: integer `5`, expected struct Answer"},
      {R"({)" + draft_keys + R"(,"answers":{"b":{},"a":[["x"],"other","note",true]},"updated_at":)" + t + "}",
       wrote(R"({)" + draft_keys + R"(,"answers":{"a":{"choice":["x"],"other":"other","note":"note",)"
                                   R"("dismissed":true},"b":{"choice":[]}},"updated_at":)" + t + "}")},
      {R"({)" + draft_keys + R"(,"answers":{"a":{"choice":null}}})", "invalid type: null, expected a sequence"},
      {R"({)" + draft_keys + R"(,"answers":{"a":{"dismissed":null}}})", "invalid type: null, expected a boolean"},
      {R"(["d1","q.md","q1",{}])", "invalid length 4, expected struct QuestionsDraft with 5 elements"},
      {R"(["d1","q.md","q1",{},)" + t + "]", same + draft_empty},
  });
  // Leaves out gone, which may be null or absent and is not written in either case. As the last of
  // four fields it can also be missing from the array form.
  const std::string seen = R"({"document":"d1","block":"b1","since":)" + t + "}";
  check<QuestionsSeen>({
      {seen, wrote(seen)},
      {R"({"document":"d1","block":"b1","since":)" + t + R"(,"gone":null})", same + seen},
      {R"({"block":"b1"})", "missing field `document`"},
      {R"(["d1","b1"])", "invalid length 2, expected struct QuestionsSeen with 4 elements"},
      {R"(["d1","b1",)" + t + "]", same + seen},
  });
}

// The quoted text "new" must occur first as the value of side, because with_side below replaces
// the first match.
const std::string draft_keys = R"("document":"d1","page":"pr.md","comment":"c1","message":"r1","path":"src/a.rs",)"
                               R"("side":"new","start":1,"end":2,"body":"b","url":"https://x","review":"R1",)"
                               R"("created_at":)" + t;

TEST(StoredGithubDraft, KeysSideAndLines) {
  // Swaps the side for any JSON text, so the caller supplies the quotes: R"("old")" gives a string
  // and "{}" an empty object. The 5 is the length of "new" with its quotes. If that text is not in
  // the keys, replace throws std::out_of_range.
  auto with_side = [](const std::string& side) {
    std::string keys = draft_keys;
    keys.replace(keys.find(R"("new")"), 5, side);
    return object(keys);
  };
  // The largest 32-bit start, 4294967295, is accepted, so that row goes on to fail on the missing
  // document; one more is refused for the number itself. A null side is a type error, not an
  // absent key. In the array form eleven elements are reported as length 15, since positions 11 to
  // 14 have defaults and created_at is at 15, while five stop at side, position 5.
  check<GithubDraft>({
      {object(draft_keys), wrote(object(draft_keys))},
      {object(draft_keys, R"("node":null,"thread":null)"), same + object(draft_keys)},
      {R"({"document":"d1","page":"pr.md","comment":"c1","message":"r1","path":"src/a.rs","end":2})",
       "missing field `side`"},
      {object(draft_keys.substr(0, draft_keys.find(R"(,"created_at")"))), "missing field `created_at`"},
      {with_side(R"("New")"), "unknown variant `New`, expected `old` or `new`"},
      {with_side(R"({"old":null})"), same + with_side(R"("old")")},
      {with_side(R"({"old":true})"), "invalid type: boolean `true`, expected unit"},
      {with_side("{}"), "invalid value: map, expected map with a single key"},
      {with_side("null"), "invalid type: null, expected string or map"},
      {R"({"start":4294967295})", "missing field `document`"},
      {R"({"start":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"start":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"end":2.5})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"path":5})", "invalid type: integer `5`, expected a string"},
      {object(draft_keys, R"("direct":null)"), "invalid type: null, expected a boolean"},
      {R"(["d1","pr.md","c1","r1","src/a.rs","new",1,2,"b","https://x","R1"])",
       "invalid length 15, expected struct GithubDraft with 16 elements"},
      {R"(["d1","pr.md","c1","r1","src/a.rs"])", "invalid length 5, expected struct GithubDraft with 16 elements"},
      {R"(["d1","pr.md","c1","r1","src/a.rs","new",1,2,"b","https://x","R1",null,false,null,false,)" + t + "]",
       same + object(draft_keys)},
  });
}

}  // namespace
}  // namespace zenip::stored
