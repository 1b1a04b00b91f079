// Only the latest answer counts (src/latest.ts): answers that arrive out of order, or
// after the context moved, are dropped; the newest one alone is drawn.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Latest } from "../src/latest.ts";

// A request whose answer comes when the test says.
function held() {
  let answer;
  const promise = new Promise((done) => {
    answer = done;
  });
  return { promise, answer };
}

// Begins `count` requests of one kind, each drawing its answer only while it counts,
// then answers them in `order` (their numbers, from 0); resolves to what was drawn.
async function drawnWhenAnswered(count, order) {
  const latest = new Latest();
  const drawn = [];
  const requests = Array.from({ length: count }, () => held());
  const runs = requests.map(async (request, number) => {
    const current = latest.begin();
    await request.promise;
    if (current()) drawn.push(number);
  });
  for (const number of order) {
    requests[number].answer();
    await Promise.resolve();
  }
  await Promise.all(runs);
  return drawn;
}

function orders(items) {
  if (items.length <= 1) return [items];
  return items.flatMap((item, at) => orders([...items.slice(0, at), ...items.slice(at + 1)]).map((rest) => [item, ...rest]));
}

test("of requests answered in any order, only the one begun last is drawn", async () => {
  for (const order of orders([0, 1, 2, 3])) {
    assert.deepEqual(await drawnWhenAnswered(4, order), [3], `answered in the order ${order.join(", ")}`);
  }
});

test("a request answered before the next one begins is drawn, and an older answer never after a newer", async () => {
  const latest = new Latest();
  const drawn = [];
  const ask = async (name, answer) => {
    const current = latest.begin();
    await answer;
    if (current()) drawn.push(name);
  };
  await ask("first", Promise.resolve());
  const slow = held();
  const second = ask("second", slow.promise);
  await ask("third", Promise.resolve());
  slow.answer();
  await second;
  assert.deepEqual(drawn, ["first", "third"]);
});

test("a move of the context drops every request on its way, and the next one counts again", async () => {
  const latest = new Latest();
  const before = latest.begin();
  const watched = latest.watch();
  latest.invalidate();
  assert.equal(before(), false);
  assert.equal(watched(), false);
  const after = latest.begin();
  assert.equal(after(), true);
});

test("a watch holds until the next request or move, without dropping the requests on their way", () => {
  const latest = new Latest();
  const request = latest.begin();
  const watch = latest.watch();
  const other = latest.watch();
  assert.equal(request(), true, "watching does not overtake the request");
  assert.equal(watch(), true);
  assert.equal(other(), true, "two watches stand side by side");
  latest.begin();
  assert.equal(watch(), false, "a new request ends the watch");
  assert.equal(request(), false);
});

test("guards of two kinds do not touch each other", () => {
  const searches = new Latest();
  const loads = new Latest();
  const search = searches.begin();
  const load = loads.begin();
  searches.begin();
  loads.invalidate();
  assert.equal(search(), false);
  assert.equal(load(), false);
  assert.equal(searches.watch()(), true);
});
