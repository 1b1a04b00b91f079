// Sessions as the store holds them, with everything a session carries: notifiers,
// agent identities, collaborators and their settings, queues, watches, activities,
// permission requests and progress runs, read from the parsed file.
#include <gtest/gtest.h>

#include "model/sessions/session.hpp"
#include "stored/stored_cases.hpp"

namespace zenip::stored {
namespace {

using namespace model;


// The required members of a session, without braces so that `object` can put more keys after them.
// `t` goes in without quotes because it already is a complete JSON value; the array forms below
// use it the same way.
const std::string session_keys =
    R"("id":"s1","name":"n","cwd":"/w","created_at":)" + t + R"(,"updated_at":)" + t;
const std::string session_min = object(session_keys);
// What the writer makes of the minimum: three flags are written even at their defaults, and
// `auto_send` is the one that defaults to true. Empty lists and absent optional members leave no
// key.
const std::string session_written = object(session_keys, R"("closed":false,"auto_send":true,"auto_resolve":false)");

TEST(StoredSession, KeysDefaultsAndForms) {
  // Expected for both ways of turning sending off: the `auto_send` key, and position 11, counted
  // from 0, of the array form.
  const std::string sending_off = object(session_keys, R"("closed":false,"auto_send":false,"auto_resolve":false)");
  // Null equals absent for an optional member such as `title`, but is refused for flags and lists.
  // A wrong value fails as soon as it is met, so `cwd` as 5 is reported though the moments are
  // missing too. A key spelled otherwise, `auto-send` or `Name`, is passed over as unknown, and a
  // required field then counts as missing. In array form eleven elements stop just before
  // `auto_send`, which keeps its default of true; the twelfth sets it.
  check<Session>({
      {session_min, wrote(session_written)},
      {object(session_keys, R"("auto_send":false)"), wrote(sending_off)},
      {object(session_keys, R"("auto_send":null)"), "invalid type: null, expected a boolean"},
      {object(session_keys, R"("closed":null)"), "invalid type: null, expected a boolean"},
      {R"({"id":"s1","created_at":)" + t + R"(,"updated_at":)" + t + "}", "missing field `name`"},
      {R"({"name":"n","cwd":"/w"})", "missing field `id`"},
      {R"({"id":"s1","name":"n","created_at":)" + t + R"(,"updated_at":)" + t + "}", "missing field `cwd`"},
      {R"({"id":"s1","name":"n","cwd":5})", "invalid type: integer `5`, expected path string"},
      {object(session_keys, R"("title":5)"), "invalid type: integer `5`, expected a string"},
      {object(session_keys, R"("notifier":null,"brief":null,"title":null,"handed_back_at":null)"), same + session_min},
      {object(session_keys, R"("notifier":"herdr")"), R"(invalid type: string "herdr", expected struct Notifier)"},
      {object(session_keys, R"("queues":null)"), "invalid type: null, expected a sequence"},
      {object(session_keys, R"("collaborators":null)"), "invalid type: null, expected a sequence"},
      {object(session_keys, R"("queues":[null])"), "invalid type: null, expected struct Queue"},
      {object(session_keys, R"("queues":[],"watches":[],"activities":[],"permissions":[],"progress":[])"),
       same + session_min},
      {object(session_keys, R"("watches":[{"id":"w1","document_id":"d1","created_at":)" + t +
                                R"(},{"id":"w2","document_id":"d1","created_at":)" + t +
                                R"(},{"id":"w3","document_id":"d1","created_at":)" + t + R"(,"fired":true}])"),
       "invalid type: boolean `true`, expected u32"},
      {object(session_keys, R"("auto-send":false,"Name":"other")"), wrote(session_written)},
      {R"({"Name":"n","id":"s1","cwd":"/w","created_at":)" + t + R"(,"updated_at":)" + t + "}",
       "missing field `name`"},
      {R"(["s1","n","/w",)" + t + "," + t + "]", same + session_min},
      {R"(["s1","n","/w",)" + t + "]", "invalid length 4, expected struct Session with 18 elements"},
      {R"(["s1","n","/w",)" + t + "," + t + ",false,null,null,null,[],null,false]", wrote(sending_off)},
      {R"(["s1","n","/w",)" + t + "," + t + ",false,null,null,null,[],null]", wrote(session_written)},
  });
}

TEST(StoredQueueWatchActivity, KeysDefaultsAndForms) {
  // `entries` is required even when empty. A queue entry's array form is agent, thread and moment,
  // with null for no thread. An entry that lacks its agent fails the queue that holds it.
  check<Queue>({
      {R"({"name":"review","entries":[]})", wrote(R"({"name":"review","entries":[]})")},
      {R"({"name":"review","entries":[],"first_since":null})", same + R"({"name":"review","entries":[]})"},
      {R"({"name":"review"})", "missing field `entries`"},
      {R"({"name":"review","entries":[{"thread":"c1"}]})", "missing field `agent`"},
      {R"({"name":"review","entries":[["lead",null,)" + t + "]]}",
       same + R"({"name":"review","entries":[{"agent":"lead","joined_at":)" + t + "}]}"},
      {R"({"name":"review","entries":[{"agent":"lead","thread":null,"joined_at":)" + t + "}]}",
       same + R"({"name":"review","entries":[{"agent":"lead","joined_at":)" + t + "}]}"},
      {R"(["review"])", "invalid length 1, expected struct Queue with 4 elements"},
  });
  // The minimum is its own expected output, which shows that a `fired` count of 0 is left out,
  // while 3 is written.
  const std::string watch = R"({"id":"w1","document_id":"d1","created_at":)" + t + "}";
  // The length in a too-short array error is the position of the first required field the array
  // doesn't reach, not the number of elements given. `["w1"]` has one element, but position 1 is
  // optional and the document id at position 2 is what is missing, so the message says 2. With
  // that given, the next required field is `created_at` at position 9.
  check<Watch>({
      {watch, wrote(watch)},
      {R"({"id":"w1","document_id":"d1","created_at":)" + t + R"(,"fired":3})",
       wrote(R"({"id":"w1","document_id":"d1","created_at":)" + t + R"(,"fired":3})")},
      {R"({"id":"w1","document_id":"d1","fired":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"id":"w1","document_id":"d1","content":{"text":"x"}})", "invalid type: map, expected a string"},
      {R"({"id":"w1","document_id":"d1"})", "missing field `created_at`"},
      {R"(["w1"])", "invalid length 2, expected struct Watch with 13 elements"},
      {R"(["w1",null,"d1"])", "invalid length 9, expected struct Watch with 13 elements"},
  });
  // An activity writes its agent even when empty, as `{}`, but null is not taken for an empty one.
  // One element is reported as length 3, so positions 1 and 2 may be left out.
  check<Activity>({
      {R"({"document_id":"d1","note":"n","since":)" + t + "}",
       wrote(R"({"document_id":"d1","note":"n","since":)" + t + R"(,"agent":{}})")},
      {R"({"document_id":"d1","note":null})", "invalid type: null, expected a string"},
      {R"({"document_id":"d1","note":"n","since":)" + t + R"(,"agent":null})",
       "invalid type: null, expected struct AgentIdentity"},
      {R"({"document_id":"d1"})", "missing field `note`"},
      {R"(["d1"])", "invalid length 3, expected struct Activity with 8 elements"},
  });
}

// The three required members. In the array form they stand apart: transport and target first, then
// kinds and agent, which have defaults, and `attached_at` at position 4.
const std::string notifier_keys = R"("transport":"herdr","target":"w1:p7","attached_at":)" + t;
const std::string notifier_min = object(notifier_keys);

TEST(StoredNotifier, KeysTransportAndCounts) {
  // Puts raw JSON where the transport stands, so a case brings its own quotes and can try objects,
  // null or a list there.
  auto with_transport = [](const std::string& transport) {
    return R"({"transport":)" + transport + R"(,"target":"w1:p7","attached_at":)" + t + "}";
  };
  // An enumeration reads from its name, or from an object with that name as its single key and
  // null as the value, so `{"herdr":null}` equals `"herdr"`; no key, two keys or another value
  // fail. The counts differ in width: `failures` ends at 4294967295 and refuses 4294967296, while
  // `delivered` takes 18446744073709551615. A negative number is an invalid value, a float an
  // invalid type, even 2.0. `kinds` holds free strings, so `anything` passes.
  check<Notifier>({
      {notifier_min, wrote(R"({"transport":"herdr","target":"w1:p7","kinds":[],"agent":{},"attached_at":)" + t +
                           R"(,"delivered":0,"failures":0})")},
      {R"({"attached_at":)" + t + "}", "missing field `transport`"},
      {R"({"transport":"herdr"})", "missing field `target`"},
      {R"({"transport":"herdr","Target":"x","attached_at":)" + t + "}", "missing field `target`"},
      {with_transport(R"({"herdr":null})"), same + notifier_min},
      {with_transport(R"("Herdr")"), "unknown variant `Herdr`, expected `herdr`"},
      {with_transport(R"({"pigeon":null})"), "unknown variant `pigeon`, expected `herdr`"},
      {with_transport(R"({"herdr":1})"), "invalid type: integer `1`, expected unit"},
      {with_transport("{}"), "invalid value: map, expected map with a single key"},
      {with_transport(R"({"herdr":null,"x":null})"), "invalid value: map, expected map with a single key"},
      {with_transport("null"), "invalid type: null, expected string or map"},
      {with_transport("[]"), "invalid type: sequence, expected string or map"},
      {object(notifier_keys, R"("agent":null)"), "invalid type: null, expected struct AgentIdentity"},
      {object(notifier_keys, R"("agent":{})"), same + notifier_min},
      {object(notifier_keys, R"("kinds":["comment_added","anything"])"),
       wrote(R"({"transport":"herdr","target":"w1:p7","kinds":["comment_added","anything"],"agent":{},)"
             R"("attached_at":)" + t + R"(,"delivered":0,"failures":0})")},
      {object(notifier_keys, R"("kinds":null)"), "invalid type: null, expected a sequence"},
      {object(notifier_keys, R"("kinds":["comment_added",3])"), "invalid type: integer `3`, expected a string"},
      {object(notifier_keys, R"("failures":4294967295)"),
       same + R"(["herdr","w1:p7",[],{},)" + t + ",0,null,null,4294967295]"},
      {object(notifier_keys, R"("failures":4294967296)"), "invalid value: integer `4294967296`, expected u32"},
      {object(notifier_keys, R"("failures":-1)"), "invalid value: integer `-1`, expected u32"},
      {object(notifier_keys, R"("delivered":18446744073709551615)"),
       same + R"(["herdr","w1:p7",[],{},)" + t + ",18446744073709551615]"},
      {object(notifier_keys, R"("delivered":-5)"), "invalid value: integer `-5`, expected u64"},
      {object(notifier_keys, R"("delivered":2.0)"), "invalid type: floating point `2.0`, expected u64"},
      {object(notifier_keys, R"("delivered_at":null)"), same + notifier_min},
      {R"({"transport":"herdr","target":"w1:p7","attached_at":null})",
       "invalid type: null, expected an RFC 3339 formatted date and time string"},
      {R"(["herdr","w1:p7"])", "invalid length 4, expected struct Notifier with 12 elements"},
  });
}

TEST(StoredAgentIdentity, EveryKeyOptional) {
  // With no required field, `{}` and `[]` read as the same identity. `extra` comes back sorted by
  // key, `a` before `ab` and `b`, whatever the order read. In array form it is the nineteenth and
  // last element: text there is refused as not a map, and a twentieth element as one too many.
  // Unlike `label` or `pid` it can't be null; an empty map or no key stands for none.
  check<AgentIdentity>({
      {"{}", wrote("{}")},
      {"[]", wrote("{}")},
      {R"({"label":null,"kind":null,"model":null,"cwd":null,"pid":null,"terminal_bundle":null})", wrote("{}")},
      {R"({"extra":null})", "invalid type: null, expected a map"},
      {R"({"extra":{"b":"2","a":"1"}})", wrote(R"({"extra":{"a":"1","b":"2"}})")},
      {R"({"extra":{"ab":"2","a":"1"}})", wrote(R"({"extra":{"a":"1","ab":"2"}})")},
      {R"({"extra":{"a":1}})", "invalid type: integer `1`, expected a string"},
      {R"({"pid":4294967295})", wrote(R"({"pid":4294967295})")},
      {R"({"pid":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"pid":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"pid":12.5})", "invalid type: floating point `12.5`, expected u32"},
      {R"({"cwd":5})", "invalid type: integer `5`, expected path string"},
      {R"({"label":5})", "invalid type: integer `5`, expected a string"},
      {R"({"newer":{"any":"thing"}})", wrote("{}")},
      {R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,"x"])",
       R"(invalid type: string "x", expected a map)"},
      {R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,{},1])",
       "invalid length 20, expected fewer elements in array"},
  });
}

// The four required members. `agent` is absent here and appears as `{}` in the written form,
// between role and color.
const std::string collaborator_keys = R"("name":"lead","role":"lead","color":"#DC2626","joined_at":)" + t;
const std::string collaborator_min = object(collaborator_keys);

TEST(StoredCollaborator, KeysEnumsAndNestedRecords) {
  // Replaces just the role in a record that otherwise reads, so a failure comes from the role's
  // form.
  auto with_role = [](const std::string& role) {
    return R"({"name":"lead","role":)" + role + R"(,"color":"#DC2626","joined_at":)" + t + "}";
  };
  // `context_left` is a u8: 255 is kept, 256 and -1 are out of range, and 50.0 or "50" are the
  // wrong type. It is written between agent and color, so that case spells out the whole text.
  // `state`, `channel` and `request` take null as absent; `agent` and `control` don't. Moments are
  // compared as instants, so one given at +02:00 equals its UTC form, but text after the moment or
  // a bare number is refused. Two elements report length 16, the position of the next required
  // field.
  check<Collaborator>({
      {collaborator_min,
       wrote(R"({"name":"lead","role":"lead","agent":{},"color":"#DC2626","joined_at":)" + t + "}")},
      {R"({"name":"lead","joined_at":)" + t + "}", "missing field `role`"},
      {R"({"role":"lead"})", "missing field `name`"},
      {R"({"Name":"lead","role":"lead","color":"#DC2626","joined_at":)" + t + "}", "missing field `name`"},
      {R"({"name":"lead","role":"lead","colour":"#DC2626","joined_at":)" + t + "}", "missing field `color`"},
      {with_role(R"({"lead":null})"), same + collaborator_min},
      {with_role(R"("Lead")"), "unknown variant `Lead`, expected one of `lead`, `delegate`, `subagent`"},
      {with_role(R"({"lead":1})"), "invalid type: integer `1`, expected unit"},
      {with_role(R"({"lead":null,"subagent":null})"), "invalid value: map, expected map with a single key"},
      {with_role("null"), "invalid type: null, expected string or map"},
      {object(collaborator_keys, R"("state":null,"channel":null,"request":null)"), same + collaborator_min},
      {object(collaborator_keys, R"("state":"sleeping")"),
       "unknown variant `sleeping`, expected one of `working`, `asking`, `done`, `idle`"},
      {object(collaborator_keys, R"("agent":null)"), "invalid type: null, expected struct AgentIdentity"},
      {object(collaborator_keys, R"("control":null)"), "invalid type: null, expected struct Control"},
      {object(collaborator_keys, R"("context_left":255)"),
       wrote(R"({"name":"lead","role":"lead","agent":{},"context_left":255,"color":"#DC2626","joined_at":)" + t +
             "}")},
      {object(collaborator_keys, R"("context_left":256)"), "invalid value: integer `256`, expected u8"},
      {object(collaborator_keys, R"("context_left":-1)"), "invalid value: integer `-1`, expected u8"},
      {object(collaborator_keys, R"("context_left":50.0)"), "invalid type: floating point `50.0`, expected u8"},
      {object(collaborator_keys, R"("context_left":"50")"), R"(invalid type: string "50", expected u8)"},
      {object(collaborator_keys, R"("ephemeral":null)"), "invalid type: null, expected a boolean"},
      {object(collaborator_keys, R"("worktree":3)"), "invalid type: integer `3`, expected path string"},
      {object(collaborator_keys, R"("task":3)"), "invalid type: integer `3`, expected a string"},
      {R"({"name":"lead","role":"lead","color":"#DC2626","joined_at":"2024-05-01 10:00:00+02:00"})",
       same + collaborator_min},
      {R"({"name":"lead","role":"lead","color":"#DC2626","joined_at":"2024-05-01T08:00:00Z later"})",
       "trailing input"},
      {R"({"name":"lead","role":"lead","color":"#DC2626","joined_at":1714550400})",
       "invalid type: integer `1714550400`, expected an RFC 3339 formatted date and time string"},
      {R"(["lead","lead"])", "invalid length 16, expected struct Collaborator with 26 elements"},
      {object(collaborator_keys, R"("channel":["herdr","w1:p7",[],{},)" + t + "]"),
       same + object(collaborator_keys, R"("channel":)" + notifier_min)},
  });
  // Empty settings leave no key on the control itself, but a pending change is kept even when its
  // settings are empty, so pending and not pending stay apart. `settings` is required inside
  // `pending`. `mode` is an unknown key and adds nothing. The array form of settings puts model
  // first and effort second.
  check<Control>({
      {"{}", wrote("{}")},
      {R"({"pending":null})", wrote("{}")},
      {"[]", wrote("{}")},
      {R"({"settings":null})", "invalid type: null, expected struct Settings"},
      {R"({"pending":{"by":"lead"}})", "missing field `settings`"},
      {R"({"pending":{"settings":{}}})", wrote(R"({"pending":{"settings":{}}})")},
      {R"({"pending":[]})", "invalid length 0, expected struct Pending with 3 elements"},
      {R"({"settings":{"mode":"plan","model":null}})", wrote("{}")},
      {R"({"settings":["opus","high"]})", wrote(R"({"settings":{"model":"opus","effort":"high"}})")},
  });
}

// `steps` has to stay last: cases below cut this text at `,"steps"` and write their own ending.
// The key is required, yet an empty list is enough.
const std::string run_keys =
    R"("id":"e2e","title":"e2e","state":"running","started_at":)" + t + R"(,"updated_at":)" + t + R"(,"steps":[])";
const std::string run_min = object(run_keys);

TEST(StoredProgressRun, KeysNumbersAndNestedRecords) {
  // Appending another `steps` to `run_keys` gives the key twice, and the last one counts, so those
  // cases read the list they add. The writer puts `exit` before `steps` and `step` after it, so
  // expected texts cut `run_keys` before `steps` and rebuild the end. `step` is written even at 0,
  // as are the three counts inside a step. In array form the state is at position 4 and `steps` at
  // 11: seven elements report 11, and twelve ending in `[]` read.
  check<ProgressRun>({
      {run_min, wrote(object(run_keys, R"("step":0)"))},
      {R"({"id":"e2e","title":"e2e","state":"running","started_at":)" + t + R"(,"updated_at":)" + t + "}",
       "missing field `steps`"},
      {R"({"id":"e2e","steps":[]})", "missing field `title`"},
      {R"({"id":"e2e","title":"e2e","state":"lost"})", "missing field `started_at`"},
      {R"({"id":"e2e","title":"e2e","state":"gone"})",
       "unknown variant `gone`, expected one of `waiting`, `running`, `passed`, `failed`, `stopped`, `skipped`, "
       "`lost`"},
      {R"({"state":{"passed":null},"id":"e2e","title":"e2e","started_at":)" + t + R"(,"updated_at":)" + t +
           R"(,"steps":[]})",
       same + R"({"state":"passed","id":"e2e","title":"e2e","started_at":)" + t + R"(,"updated_at":)" + t +
           R"(,"steps":[]})"},
      {R"({"started_at":null})", "invalid type: null, expected an RFC 3339 formatted date and time string"},
      {object(run_keys, R"("ended_at":null,"exit":null,"pid":null)"), same + run_min},
      {object(run_keys, R"("exit":-1)"), wrote(object(run_keys.substr(0, run_keys.find(R"(,"steps")")),
                                                     R"("exit":-1,"steps":[],"step":0)"))},
      {object(run_keys, R"("pid":-1)"), "invalid value: integer `-1`, expected u32"},
      {object(run_keys, R"("expected_secs":12.5)"), "invalid type: floating point `12.5`, expected u64"},
      {object(run_keys, R"("step":null)"), "invalid type: null, expected usize"},
      {object(run_keys, R"("failures":null)"), "invalid type: null, expected a sequence"},
      {object(run_keys, R"("steps":[{"title":"unit","state":"running","passed":null}])"),
       "invalid type: null, expected u32"},
      {object(run_keys, R"("steps":[["unit","running"]])"),
       wrote(object(run_keys.substr(0, run_keys.find(R"(,"steps")")),
                    R"("steps":[{"title":"unit","state":"running","passed":0,"failed":0,"skipped":0}],"step":0)"))},
      {object(run_keys, R"("failures":[{"name":"x","excerpt":null}])"), "invalid type: null, expected a string"},
      {object(run_keys, R"("failures":[["x"]])"), same + object(run_keys, R"("failures":[{"name":"x"}])")},
      {object(run_keys, R"("lines":[{"text":"ok"}])"), "missing field `n`"},
      {object(run_keys, R"("lines":[[1,"ok"]])"), same + object(run_keys, R"("lines":[{"n":1,"text":"ok"}])")},
      {R"(["e2e","e2e"])", "invalid length 4, expected struct ProgressRun with 20 elements"},
      {R"(["e2e","e2e",null,null,"running",)" + t + "," + t + "]",
       "invalid length 11, expected struct ProgressRun with 20 elements"},
      {R"(["e2e","e2e",null,null,"running",)" + t + "," + t + ",null,null,null,null,[]]", same + run_min},
  });
}

// The five required members. The writer adds `input` as null, though it is absent here.
const std::string request_keys =
    R"("id":"p1","collaborator":"lead","tool":"Bash","asked_at":)" + t + R"(,"expires_at":)" + t;
const std::string request_min = object(request_keys);

TEST(StoredPermissionRequest, KeysEnumsAndForms) {
  // The object form of a decision, compared in the last case with the six-element array that has
  // null in its optional places.
  const std::string decision = R"("decision":{"behavior":"allow","by":"human","at":)" + t + "}";
  // Varies who decided inside an otherwise valid decision, so an error, or the equality of
  // `{"expired":null}` and `"expired"`, comes from that enumeration.
  auto decided_by = [](const std::string& by) {
    return object(request_keys, R"("decision":{"behavior":"allow","by":)" + by + R"(,"at":)" + t + "}");
  };
  // `input` takes nested JSON and keeps the order of its keys, `b` before `a`, unlike the sorted
  // `extra` of an agent. A field missing further in, such as a decision's `by` or an option's
  // `label`, fails the request that holds it. With two variants the message says `allow` or
  // `deny`; with more it says `one of`. In array form `asked_at` is at position 8, so eight
  // elements stop just short of it; ten are enough, since the decision at the end is optional.
  check<PermissionRequest>({
      {request_min, wrote(R"({"id":"p1","collaborator":"lead","tool":"Bash","input":null,"asked_at":)" + t +
                          R"(,"expires_at":)" + t + "}")},
      {object(request_keys, R"("decision":null,"key":null,"thread":null,"summary":null)"), same + request_min},
      {object(request_keys, R"("options":null)"), "invalid type: null, expected a sequence"},
      {object(request_keys, R"("input":{"b":1,"a":[2]})"),
       wrote(R"({"id":"p1","collaborator":"lead","tool":"Bash","input":{"b":1,"a":[2]},"asked_at":)" + t +
             R"(,"expires_at":)" + t + "}")},
      {R"({"id":"p1","collaborator":null})", "invalid type: null, expected a string"},
      {R"({"id":"p1","tool":"Bash","expires_at":)" + t + "}", "missing field `collaborator`"},
      {decided_by(R"("Expired")"),
       "unknown variant `Expired`, expected one of `human`, `expired`, `withdrawn`, `terminal`"},
      {decided_by(R"({"expired":null})"), same + decided_by(R"("expired")")},
      {decided_by(R"({"expired":1})"), "invalid type: integer `1`, expected unit"},
      {object(request_keys, R"("decision":{"behavior":"allow","at":)" + t + "}"), "missing field `by`"},
      {object(request_keys, R"("decision":["o1"])"),
       "invalid length 1, expected struct PermissionDecision with 6 elements"},
      {object(request_keys, R"("options":[{"id":"o1","label":"Yes","behavior":"ask"}])"),
       "unknown variant `ask`, expected `allow` or `deny`"},
      {object(request_keys, R"("options":[{"id":"o1","behavior":"allow"}])"), "missing field `label`"},
      {object(request_keys, R"("options":[5])"), "invalid type: integer `5`, expected struct PermissionOption"},
      {object(request_keys, R"("options":[["o1","Yes","allow"]])"),
       same + object(request_keys, R"("options":[{"id":"o1","label":"Yes","behavior":"allow"}])")},
      {R"({"id":"p1","collaborator":"lead","tool":"Bash","asked_at":"2024-05-01 09:00:00+01:00","expires_at":)" + t +
           "}",
       same + request_min},
      {R"({"id":"p1","asked_at":5})", "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {object(request_keys, R"("later":{"deep":1})"), same + request_min},
      {R"(["p1",null,"lead",null,"Bash",null,null,[],)" + t + "," + t + "]", same + request_min},
      {R"(["p1",null,"lead",null,"Bash",null,null,[]])",
       "invalid length 8, expected struct PermissionRequest with 11 elements"},
      {R"(["p1",null,"lead"])", "invalid length 4, expected struct PermissionRequest with 11 elements"},
      {object(request_keys, decision), same + object(request_keys, R"("decision":[null,"allow",null,null,"human",)" + t + "]")},
  });
}

}  // namespace
}  // namespace zenip::stored
