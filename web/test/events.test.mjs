// The registry the server's events reach the pages through (src/events.ts): each
// handler hears the kinds it asked for, in the order handlers subscribed, until it
// unsubscribes; one that fails keeps no other from the event.
import assert from "node:assert/strict";
import { test } from "node:test";
import { EventRegistry } from "../src/events.ts";

const event = (kind, fields = {}) => ({ seq: 1, kind, ...fields });

test("each handler hears its own kinds, in the order the handlers subscribed", () => {
  const registry = new EventRegistry();
  const heard = [];
  registry.on("comment_added", () => heard.push("first"));
  registry.onEvery((seen) => heard.push(`every ${seen.kind}`));
  registry.on(["comment_added", "settings_changed"], (seen) => heard.push(`both ${seen.kind}`));
  registry.dispatch(event("comment_added"));
  registry.dispatch(event("settings_changed"));
  registry.dispatch(event("statuses_changed"));
  assert.deepEqual(heard, [
    "first",
    "every comment_added",
    "both comment_added",
    "every settings_changed",
    "both settings_changed",
    "every statuses_changed",
  ]);
});

test("an unsubscribed handler hears nothing more, the others go on", () => {
  const registry = new EventRegistry();
  const heard = [];
  const stop = registry.on(["comment_added", "settings_changed"], (seen) => heard.push(`a ${seen.kind}`));
  registry.on("comment_added", (seen) => heard.push(`b ${seen.kind}`));
  registry.dispatch(event("comment_added"));
  stop();
  stop();
  registry.dispatch(event("comment_added"));
  registry.dispatch(event("settings_changed"));
  assert.deepEqual(heard, ["a comment_added", "b comment_added", "b comment_added"]);
});

test("a handler subscribed while an event is handed out hears the next one", () => {
  const registry = new EventRegistry();
  const heard = [];
  registry.on("comment_added", () => {
    heard.push("outer");
    registry.on("comment_added", () => heard.push("inner"));
  });
  registry.dispatch(event("comment_added"));
  assert.deepEqual(heard, ["outer"]);
  registry.dispatch(event("comment_added"));
  assert.deepEqual(heard, ["outer", "outer", "inner"]);
});

test("a handler that fails is reported and the later ones still hear the event", () => {
  const registry = new EventRegistry();
  const heard = [];
  registry.on("comment_added", () => {
    throw new Error("broken handler");
  });
  registry.on("comment_added", () => heard.push("after"));
  // The failure is thrown again on its own (the browser reports it): caught here.
  const reported = [];
  const queued = globalThis.queueMicrotask;
  globalThis.queueMicrotask = (task) => {
    try {
      task();
    } catch (error) {
      reported.push(error.message);
    }
  };
  try {
    registry.dispatch(event("comment_added"));
  } finally {
    globalThis.queueMicrotask = queued;
  }
  assert.deepEqual(heard, ["after"]);
  assert.deepEqual(reported, ["broken handler"]);
});
