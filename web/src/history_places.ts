// Where the reader stood in each entry of the tab's history: Back and Forward bring a
// page back at the place it was left, not where the browser would put it. The browser
// cannot: it scrolls at once, while the page shown is still the one being left and
// the page gone back to is drawn a moment later, and a tab opened on a page the
// server drew hands the scroll to the pages altogether (index.html). So each entry
// carries an id of its own in its state, the place of the page is noted under it as
// the entry is left, and the page drawn for a Back or Forward goes back to it.
// The places are kept in the tab's session storage, so that a reload keeps them too.
import type { Reading } from "./api";

// A page's place in one entry: the block at the view's top edge and the offset, as the
// reading place records them (reading_place.ts).
export interface EntryPlace {
  document: string;
  page: string;
  place?: NonNullable<Reading["place"]>;
  scroll: number;
}

const storeKey = "zenip-history-places";
// Enough for any reader's Back and Forward; the oldest go first.
const keptEntries = 200;

window.history.scrollRestoration = "manual";

function freshId(): string {
  return `${Date.now().toString(36)}.${Math.random().toString(36).slice(2, 10)}`;
}

function idOf(state: unknown): string | undefined {
  const id = typeof state === "object" && state !== null ? (state as { zenipEntry?: unknown }).zenipEntry : undefined;
  return typeof id === "string" ? id : undefined;
}

// The id of the entry shown, given to it here when it has none (the tab's first entry,
// or one a link to a heading of the same page made).
function currentId(): string {
  const known = idOf(window.history.state);
  if (known !== undefined) return known;
  const made = freshId();
  const state: unknown = window.history.state;
  window.history.replaceState({ ...(typeof state === "object" && state !== null ? state : {}), zenipEntry: made }, "");
  return made;
}

function loadAll(): [string, EntryPlace][] {
  try {
    const text = window.sessionStorage.getItem(storeKey);
    const read: unknown = text === null ? [] : JSON.parse(text);
    return Array.isArray(read) ? (read as [string, EntryPlace][]) : [];
  } catch {
    return [];
  }
}

function save(id: string, place: EntryPlace): void {
  const all = loadAll().filter(([each]) => each !== id);
  all.push([id, place]);
  try {
    window.sessionStorage.setItem(storeKey, JSON.stringify(all.slice(-keptEntries)));
  } catch {
    // A tab without storage goes back to the top of the page.
  }
}

let shown = currentId();
// What the page shown stands at now; undefined while no page stands drawn.
let measure: () => EntryPlace | undefined = () => undefined;
// The place a Back or Forward goes back to, until the page is drawn.
let returning: EntryPlace | undefined;

export function measurePlacesWith(measurer: () => EntryPlace | undefined): void {
  measure = measurer;
}

// The page shown is about to be left: its place is noted under the entry shown.
function noteLeaving(): void {
  const place = measure();
  if (place !== undefined) save(shown, place);
}

// A new entry for `url`, the place of the one left noted.
export function pushAddress(url: string | URL): void {
  noteLeaving();
  returning = undefined;
  window.history.pushState({ zenipEntry: freshId() }, "", url);
  shown = currentId();
}

// The entry shown now names `url`; it keeps its id.
export function replaceAddress(url: string | URL): void {
  const state: unknown = window.history.state;
  window.history.replaceState({ ...(typeof state === "object" && state !== null ? state : {}), zenipEntry: currentId() }, "", url);
}

// Back or Forward went to another entry (popstate): the page still shown is the one
// left, and the place noted for the entry come to is the one to go back to.
export function traversed(): void {
  noteLeaving();
  shown = currentId();
  returning = loadAll().find(([id]) => id === shown)?.[1];
}

// A link to a heading of the page shown made a new entry (hashchange): it is the one shown.
export function enteredInPlace(): void {
  if (idOf(window.history.state) === undefined) returning = undefined;
  shown = currentId();
}

// The place to draw `page` of `document` at, once, when a Back or Forward came to it.
export function placeToReturnTo(document: string, page: string): EntryPlace | undefined {
  const place = returning;
  returning = undefined;
  return place !== undefined && place.document === document && place.page === page ? place : undefined;
}
