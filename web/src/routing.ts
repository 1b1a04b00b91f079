// The address bar: the pages are one application, so following a link to one of its
// places, the back and forward buttons and `go` change the address (history API) and
// show the place without loading the page again. A link to another part of the same
// place only scrolls to it.
import { isAppPath, pathOf, placeOf } from "./address";
import type { Place } from "./address";
import { enteredInPlace, pushAddress, replaceAddress, traversed } from "./history_places";
import { holdInView, jumpOffset, releasePlace } from "./place_hold";

export interface Routing {
  // Shows `path`, as a new history entry or in place of the current one.
  go(path: string, replace?: boolean): void;
}

// The folded blocks (`<details>`) a place stands in open, as the browser's own going to
// an address's place opens them: folded, the place takes no room and no scroll reaches it.
// A place in a block's summary line shows folded too.
function unfoldAround(target: Element): void {
  for (let details = target.closest("details"); details !== null; details = details.parentElement?.closest("details") ?? null) {
    const summary = details.querySelector(":scope > summary");
    if (!details.open && !(summary?.contains(target) ?? false)) details.open = true;
  }
}

export function scrollToHash(): void {
  const id = decodeURIComponent(window.location.hash.slice(1));
  // A block's place is its key, which the block carries as `data-block`; a page's own
  // HTML may name a place the old way, `<a name>`.
  const target =
    id === ""
      ? null
      : (document.getElementById(id) ??
        document.querySelector(`#page [data-block="${CSS.escape(id)}"]`) ??
        document.querySelector(`#page a[name="${CSS.escape(id)}"]`));
  if (target === null) {
    releasePlace();
    window.scrollTo(0, 0);
    return;
  }
  unfoldAround(target);
  // The window is moved a pixel first, so that it moves even where the place stands at
  // the top already (the browser's own going to the address's place in the page the
  // server drew, handed over to the pages' drawing in the same room): the browser
  // chooses the node it holds still while what is above it grows (its scroll anchor)
  // only after a scroll, and without one the diagrams and pictures drawn above pushed
  // the heading down out of view.
  if (window.scrollY >= 1) window.scrollTo(0, window.scrollY - 1);
  target.scrollIntoView();
  // And it stays there, under the top bar, however late what is above it is drawn; a
  // place near the end of a page not yet drawn whole, where the jump stopped short with
  // the page's end, is brought up as the page grows.
  holdInView(target, jumpOffset(target));
}

// `show` draws the place of the current address; `shown` is the place drawn now.
export function installRouting(show: () => Promise<void>, shown: () => Place): Routing {
  function go(path: string, replace = false): void {
    const target = new URL(path, window.location.href);
    const samePlace = target.pathname === window.location.pathname;
    if (replace) replaceAddress(target);
    else pushAddress(target);
    if (samePlace && target.hash !== "") {
      scrollToHash();
      return;
    }
    void show();
  }

  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!(link instanceof HTMLAnchorElement) || link.target !== "" || link.hasAttribute("download")) return;
    const url = new URL(link.href);
    if (!isAppPath(url)) return;
    if (url.pathname === window.location.pathname && url.hash !== "") return;
    event.preventDefault();
    go(url.pathname + url.search + url.hash);
  });

  // A link to a heading of the page shown is followed by the browser itself, which
  // goes to the heading as the address typed does; the heading is then put and held
  // under the top bar as the address's is (scrollToHash): the browser's jump alone
  // left it to be pushed down by the diagrams and pictures drawn above it after.
  window.addEventListener("hashchange", () => {
    enteredInPlace();
    if (window.location.hash !== "") scrollToHash();
  });

  // The pages' own moves to an address as Back would go (conversations_view.ts) made
  // their entry already; only the browser's own Back and Forward change entries here.
  window.addEventListener("popstate", (event) => {
    if (event.isTrusted) traversed();
    const next = placeOf(window.location.pathname);
    const place = shown();
    if (next.kind === place.kind && pathOf(next) === pathOf(place)) {
      scrollToHash();
      return;
    }
    void show();
  });

  return { go };
}
