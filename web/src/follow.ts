// State a page loads by a call and then follows by the server's events, merged by the
// event cursor. An answer reflects the server's state at its `cursor`; events numbered
// after it are laid over it, whether they arrived before the answer or after, and an
// answer older than the state shown never replaces it. Without this, an event heard
// while the call was out (a permission request, say) was dropped by the older answer
// that arrived after it, and stayed missing until a reload.
//
// The server numbers the events it logs: such an event with `seq` up to the cursor is in
// the answer already. An event it only broadcasts carries the cursor at its time, so at
// the answer's cursor it may be older or newer than the answer: it is applied (the
// events of one kind come in their order, so the last one heard wins in the end).
import { nextQuestion } from "./api";
import { isTransient } from "./event_kinds";
import type { ServerEvent } from "./events";

// Raised when the server's cursor went back (its store came back from a backup, so
// its numbers start again below what the pages saw): every followed state then takes
// its next answer whatever its cursor, instead of waiting for numbers that now mean
// other events.
let era = 0;
export function forgetCursors(): void {
  era += 1;
}

// `E`: the events of the followed state, as its owner subscribed to them.
export class Followed<E extends ServerEvent = ServerEvent> {
  // The cursor and the asking order of the answer the state shows; -1: none yet.
  private cursor = -1;
  private era = era;
  private asked = 0;
  // Events applied while a call is out, to lay over its answer.
  private heard: E[] = [];
  private out = 0;
  // True while the events heard are applied again over an answer: the owner draws
  // once afterwards (in `load`'s `settled`), not at every step through older states.
  replaying = false;

  constructor(private readonly apply: (event: E) => void) {}

  private catchUp(): void {
    if (this.era === era) return;
    this.era = era;
    this.cursor = -1;
    this.asked = 0;
  }

  // Whether the event is not in the answer shown already.
  private isNewer(event: E, cursor: number): boolean {
    return isTransient(event) ? event.seq >= cursor : event.seq > cursor;
  }

  // An event of the followed state: applied unless the answer shown holds it.
  event(event: E): void {
    this.catchUp();
    if (!this.isNewer(event, this.cursor)) return;
    if (this.out > 0) this.heard.push(event);
    this.apply(event);
  }

  // Asks for the state: `load` is called at once and its answer, with the cursor it
  // carries, goes to `replace` unless a newer one is shown; then the events heard
  // after its cursor are applied again on top, and `settled` sees the result. Resolves
  // to whether it was taken.
  async load<T>(
    load: () => Promise<T>,
    cursorOf: (answer: T) => number,
    replace: (answer: T) => void,
    settled: () => void = () => undefined,
  ): Promise<boolean> {
    const asked = nextQuestion();
    this.out += 1;
    let answer: T;
    try {
      answer = await load();
    } finally {
      this.out -= 1;
    }
    this.catchUp();
    const cursor = cursorOf(answer);
    const taken = cursor > this.cursor || (cursor === this.cursor && asked > this.asked);
    if (taken) {
      this.cursor = cursor;
      this.asked = asked;
      replace(answer);
      this.replaying = true;
      try {
        for (const event of this.heard) if (this.isNewer(event, cursor)) this.apply(event);
      } finally {
        this.replaying = false;
      }
      settled();
    }
    this.heard = this.out > 0 ? this.heard.filter((event) => this.isNewer(event, this.cursor)) : [];
    return taken;
  }
}
