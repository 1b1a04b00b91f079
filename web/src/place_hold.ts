// A place the pages brought the reader to (the heading of an address typed or of a
// link followed, the block a reading was left at) stays where it was put, at the same
// distance under the top bar, while what stands above it is still being drawn
// (diagrams, pictures, the parts of a long page, the bar's own rows), until the reader
// moves the page (wheel, touch, a key, a press, the scroll bar) or something else
// scrolls it. The browser's own scroll anchoring cannot be relied on for this: it
// chooses its node only after a scroll of its own, lets go of it where the text it held
// is drawn anew (the server's drawing of the page handed over to the pages'), and a
// heading reached by a link in a page opened cold was pushed below the window's foot by
// the diagrams drawn above it.

// Whether the reader has moved the page since this document was loaded: index.html
// notes the first move before the pages' script has come (a scroll then is the
// reader's own and wins over a place the pages would take back).
declare global {
  interface Window {
    zenipReaderMoved?: boolean;
  }
}

// The reader's moves, and a control taking the focus (a field the pages bring into view).
const moves = ["wheel", "touchstart", "keydown", "pointerdown", "focusin"] as const;

export function readerMovedSinceLoad(): boolean {
  return window.zenipReaderMoved === true;
}

function barBottom(): number {
  return Math.max(0, document.querySelector(".top-bar")?.getBoundingClientRect().bottom ?? 0);
}

let release: (() => void) | undefined;

// Lets go of the place held, if any.
export function releasePlace(): void {
  release?.();
}

// Whether all that may still grow above a place is drawn: the page's diagrams and its
// pictures.
function drawnWhole(page: Element): boolean {
  return (
    page.querySelector('.diagram[data-state="pending"], .diagram[data-state="served"]') === null &&
    Array.from(page.querySelectorAll("img")).every((picture) => picture.complete)
  );
}

// Holds `target` where it stands now, under the top bar, until the page is drawn whole
// or the reader moves: it then stands where it is left, and what the pages do next (a
// form opened above it, a conversation brought into view) is theirs to place.
export function holdInView(target: Element): void {
  releasePlace();
  if (typeof ResizeObserver === "undefined") return;
  const offset = target.getBoundingClientRect().top - barBottom();
  // Where the window stands after the last move made here, and how tall the page was
  // then: a scroll to anywhere else that also moved the place, the page as tall as it
  // was, is another's (a conversation brought into view).
  let expected = window.scrollY;
  let height = document.documentElement.scrollHeight;
  // The frame at which the page was found drawn whole: a picture that has just come
  // takes its room at the next layout, so the hold ends a frame later, if nothing grew.
  let ending = 0;
  const keep = (): void => {
    if (!target.isConnected) {
      stop();
      return;
    }
    const drift = target.getBoundingClientRect().top - barBottom() - offset;
    if (Math.abs(drift) >= 1) window.scrollBy(0, drift);
    expected = window.scrollY;
    height = document.documentElement.scrollHeight;
    cancelAnimationFrame(ending);
    if (page !== null && drawnWhole(page)) ending = requestAnimationFrame(() => (ending = requestAnimationFrame(stop)));
  };
  const scrolled = (): void => {
    if (Math.abs(window.scrollY - expected) < 1) return;
    const drift = target.getBoundingClientRect().top - barBottom() - offset;
    // The browser's own anchoring moved the window and kept the place: still held.
    if (Math.abs(drift) < 2) expected = window.scrollY;
    // Or it moved the window for what grew above the node it holds, and the place
    // grew below that node (a picture or diagram right above the place, at the top
    // of the window, under the bar): put back.
    else if (document.documentElement.scrollHeight !== height) keep();
    else stop();
  };
  const page = document.getElementById("page");
  const sizes = new ResizeObserver(keep);
  if (page !== null) {
    sizes.observe(page);
    for (const grows of page.querySelectorAll(".diagram, img, .served-first, .served-rest")) sizes.observe(grows);
  }
  const bar = document.querySelector(".top-bar");
  if (bar !== null) sizes.observe(bar);
  const stop = (): void => {
    cancelAnimationFrame(ending);
    sizes.disconnect();
    for (const kind of moves) window.removeEventListener(kind, stop, { capture: true });
    window.removeEventListener("scroll", scrolled);
    if (release === stop) release = undefined;
  };
  for (const kind of moves) window.addEventListener(kind, stop, { passive: true, capture: true });
  window.addEventListener("scroll", scrolled, { passive: true });
  release = stop;
}
