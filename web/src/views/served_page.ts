// The page the server drew into the HTML of a page's address (src/server/http/first_page.hpp):
// its text shows on the first frame, before this script has loaded. It stays on screen
// until the pages have drawn the page themselves, then gives way in the same frame: the
// book's screen holds it in its page's place meanwhile, and the session's row drawn
// with it is the row the pages fill.
import type { Reading } from "../api";

// The drawn page's article, when the server drew `page` of `document` into this HTML;
// taken once (a later move draws its own page).
export function takeServedPage(document: string, page: string | undefined): HTMLElement | undefined {
  const screen = window.document.querySelector<HTMLElement>(".book-screen[data-served-page]");
  if (screen === null) return undefined;
  // Whatever happens next, this HTML's page is no longer waiting to be taken.
  delete screen.dataset["servedPage"];
  const article = screen.querySelector<HTMLElement>("main.page-slot > article.page");
  if (article === null || page === undefined || screen.dataset["servedDocument"] !== document || article.dataset["page"] !== page) return undefined;
  return article;
}

// The place the server knew the document was left at when it drew this HTML (its
// script has already scrolled its page there): the pages draw the page at it too, not
// at the top until the document's own answer says so again.
export function servedReading(document: string): Reading | undefined {
  const screen = window.document.querySelector<HTMLElement>(".book-screen[data-served-document]");
  const text = screen?.dataset["reading"];
  if (screen === null || screen.dataset["servedDocument"] !== document || text === undefined) return undefined;
  try {
    return JSON.parse(text) as Reading;
  } catch {
    return undefined;
  }
}

// The session's row the server drew above the page, when it drew one.
export function servedSessionHead(): HTMLElement | undefined {
  const head = window.document.getElementById("session-head");
  return head !== null && head.dataset["served"] !== undefined ? head : undefined;
}

// The pager the server drew at the served page's foot, kept at the foot of the pages'
// own drawing of that page until the pages know the book's order (they draw their own
// then, where it differs): the page's end stays as it first showed.
export function keepServedPager(served: HTMLElement, drawn: HTMLElement): void {
  const pager = served.querySelector(":scope > nav.pager");
  if (pager !== null) drawn.append(pager);
}

// The parts the server drew a long page's blocks in (first_page.cpp), each laid out only
// near the view, kept in the pages' own drawing of that page: the same blocks stand in
// the same parts, each part not laid out yet in the room the served one took (its real
// height where it was laid out, else the room it was given: the height it was last laid
// out at here, part_heights.ts, or the server's reckoning), so the page keeps the height
// it first showed with, and the browser lays out no more of it than before. A cut the
// pages cannot make (its first block drawn inside a run of the page's own HTML) leaves
// those blocks to the part above.
export function keepServedParts(served: HTMLElement, drawn: HTMLElement): void {
  const content = drawn.querySelector<HTMLElement>(":scope > .page-content");
  const parts = Array.from(served.querySelectorAll<HTMLElement>(":scope > .page-content > .served-first, :scope > .page-content > .served-rest"));
  if (content === null || parts.length === 0) return;
  const children = Array.from(content.children);
  const indexOf = new Map<string, number>();
  children.forEach((child, at) => {
    const key = child instanceof HTMLElement ? child.dataset["block"] : undefined;
    if (key !== undefined) indexOf.set(key, at);
  });
  const cuts: { at: number; part: HTMLElement }[] = [];
  for (const part of parts) {
    const key = part.querySelector<HTMLElement>(":scope > [data-block]")?.dataset["block"];
    const at = key === undefined ? undefined : indexOf.get(key);
    if (at === undefined || (cuts.length > 0 && at <= (cuts.at(-1)?.at ?? 0))) continue;
    cuts.push({ at, part });
  }
  const wrappers = cuts.map(({ part }) => {
    const wrapper = window.document.createElement("div");
    wrapper.className = part.className;
    wrapper.style.cssText = part.style.cssText;
    const key = part.dataset["heightKey"];
    if (key !== undefined) wrapper.dataset["heightKey"] = key;
    wrapper.style.containIntrinsicSize = `auto ${part.getBoundingClientRect().height}px`;
    return wrapper;
  });
  cuts.forEach(({ at }, i) => {
    const end = cuts[i + 1]?.at ?? children.length;
    const wrapper = wrappers[i];
    const first = children[at];
    if (wrapper === undefined || first === undefined) return;
    first.before(wrapper);
    wrapper.append(...children.slice(at, end));
  });
}

// The room the server gave each diagram of its drawing (as its outline tells, or as this
// browser last drew it, web/index.html), kept by the same diagram in the pages' own
// drawing until it is drawn there: the text below it stays where it first showed, not
// pulled up to a placeholder's height and pushed down again.
export function keepServedDiagramRoom(served: HTMLElement, drawn: HTMLElement): void {
  const rooms = new Map<string, HTMLElement>();
  for (const place of served.querySelectorAll<HTMLElement>("[data-block] > .diagram")) {
    const key = place.parentElement?.dataset["block"];
    if (key !== undefined) rooms.set(key, place);
  }
  for (const place of drawn.querySelectorAll<HTMLElement>('[data-block] > .diagram[data-state="pending"]')) {
    const room = rooms.get(place.parentElement?.dataset["block"] ?? "");
    if (room === undefined) continue;
    place.style.minHeight = room.style.minHeight;
    place.replaceChildren(...Array.from(room.querySelectorAll(":scope > .diagram-room"), (each) => each.cloneNode()));
  }
}

// A part's room (the server's reckoning, or the height it was last laid out at) was
// taken before its diagrams drew, and a part not laid out keeps its room whatever is
// drawn into it: what stands below it (the next part, the pager) is placed at the room's
// end, over the drawn diagram, for whoever asks where things are before the part comes
// near the view (a scroll to a node, then a click at the node's place). A part that a
// diagram has been drawn into is laid out from then on.
// A part above the view that the browser has not laid out is laid out once it comes near
// the view, as the browser lays it out: laid out at once, as tall as it stands drawn
// (some hundreds of pixels more than its room), it grew above the text read and every
// part of the window was counted as moved, though the place held scrolled the growth
// away before the frame was painted. Below the view its growth moves nothing seen.
export function layOutPartHolding(element: Element): void {
  const part = element.closest<HTMLElement>(".served-first, .served-rest");
  if (part === null || part.style.contentVisibility === "visible") return;
  const first = part.firstElementChild;
  const skipped = first !== null && !first.checkVisibility({ contentVisibilityAuto: true });
  if (!skipped || part.getBoundingClientRect().bottom > 0) {
    part.style.contentVisibility = "visible";
    return;
  }
  const near = (event: Event): void => {
    if ((event as ContentVisibilityAutoStateChangeEvent).skipped) return;
    part.removeEventListener("contentvisibilityautostatechange", near);
    part.style.contentVisibility = "visible";
  };
  part.addEventListener("contentvisibilityautostatechange", near);
}

// The part holding `node` when the browser has not laid it out (it stands far from the
// view, in its room): what measures the page passes such a part over by its own box, for
// a node of it measured would lay it out, at its real height in place of its room, and the
// window would be scrolled to keep the text read still.
export function partNotLaidOut(node: Element): Element | null {
  const part = node.closest(".served-first, .served-rest");
  return part !== null && part.firstElementChild?.checkVisibility({ contentVisibilityAuto: true }) === false ? part : null;
}
