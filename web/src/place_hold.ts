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

// A place of the page by what names it (its id, else the block it stands in, and the
// page it is in), found again in a drawing of the same page that replaced the one it
// was found in (the server's drawing handed over to the pages', a page fetched anew).
interface Named {
  page: string | undefined;
  id: string;
  block: string | undefined;
  whole: boolean;
}

function nameOf(node: Element): Named {
  const block = node.closest<HTMLElement>("[data-block]");
  return {
    page: node.closest<HTMLElement>("article.page")?.dataset["page"],
    id: node.id,
    block: block?.dataset["block"],
    whole: block === node,
  };
}

function articleShown(): HTMLElement | null {
  return document.querySelector<HTMLElement>("#page > article.page");
}

function findAgain(node: Element, named: Named): Element | undefined {
  if (node.isConnected) return node;
  const article = articleShown();
  if (article === null || named.page === undefined || article.dataset["page"] !== named.page) return undefined;
  if (named.id !== "") {
    const same = document.getElementById(named.id);
    if (same !== null && article.contains(same)) return same;
  }
  if (named.block === undefined || !named.whole) return undefined;
  return article.querySelector(`[data-block="${CSS.escape(named.block)}"]`) ?? undefined;
}

// Holds `target` where it stands now, under the top bar (or, given `wanted`, brings it
// to that distance under the bar as soon as the page is tall enough for it: a jump to
// a place near the end of a page still being drawn stops short where the page ends),
// until the page is drawn whole or the reader moves: it then stands where it is left,
// and what the pages do next (a form opened above it, a conversation brought into view)
// is theirs to place. `share`: the point of `target` held, that share of its height
// down from its top, as a reading names its place: a block that grows itself (a diagram
// drawn taller than the room it was given, a picture that came) keeps that point where
// it stood, as the place is found again once all is drawn, not its top, which left the
// place half the growth below the bar.
export function holdInView(target: Element, wanted?: number, share = 0): void {
  releasePlace();
  if (typeof ResizeObserver === "undefined") return;
  const named = nameOf(target);
  let held = target;
  const point = (node: Element): number => {
    const box = node.getBoundingClientRect();
    return box.top + share * box.height;
  };
  const offset = wanted ?? point(target) - barBottom();
  // Where the window stands after the last move made here, and how tall the page was
  // then: a scroll to anywhere else that also moved the place, the page as tall as it
  // was, is another's (a conversation brought into view).
  let expected = window.scrollY;
  let height = document.documentElement.scrollHeight;
  // The frame at which the page was found drawn whole: a picture that has just come
  // takes its room at the next layout, so the hold ends a frame later, if nothing grew.
  let ending = 0;
  const drift = (): number => point(held) - barBottom() - offset;
  const keep = (): void => {
    const found = findAgain(held, named);
    if (found === undefined) {
      stop();
      return;
    }
    if (found !== held) {
      held = found;
      watchGrowing();
    }
    const off = drift();
    if (Math.abs(off) >= 1) window.scrollBy(0, off);
    expected = window.scrollY;
    height = document.documentElement.scrollHeight;
    cancelAnimationFrame(ending);
    const page = articleShown();
    if (page !== null && drawnWhole(page)) ending = requestAnimationFrame(() => (ending = requestAnimationFrame(stop)));
  };
  const scrolled = (): void => {
    if (Math.abs(window.scrollY - expected) < 1) return;
    const found = findAgain(held, named);
    if (found === undefined) {
      stop();
      return;
    }
    held = found;
    // The browser's own anchoring moved the window and kept the place: still held.
    if (Math.abs(drift()) < 2) expected = window.scrollY;
    // Or it moved the window for what grew above the node it holds, and the place
    // grew below that node (a picture or diagram right above the place, at the top
    // of the window, under the bar), or the page ended above the place: put back.
    else if (document.documentElement.scrollHeight !== height || wanted !== undefined) keep();
    else stop();
  };
  const sizes = new ResizeObserver(keep);
  // The page's drawing replaced by another of the same page: the place is found in it.
  const drawings = new MutationObserver(keep);
  const watchGrowing = (): void => {
    sizes.disconnect();
    const page = document.getElementById("page");
    if (page !== null) {
      sizes.observe(page);
      for (const grows of page.querySelectorAll(".diagram, img, .served-first, .served-rest")) sizes.observe(grows);
      drawings.observe(page, { childList: true });
    }
    const bar = document.querySelector(".top-bar");
    if (bar !== null) sizes.observe(bar);
  };
  watchGrowing();
  const stop = (): void => {
    cancelAnimationFrame(ending);
    sizes.disconnect();
    drawings.disconnect();
    for (const kind of moves) window.removeEventListener(kind, stop, { capture: true });
    window.removeEventListener("scroll", scrolled);
    if (release === stop) {
      release = undefined;
      // From here on the text in view follows what grows above it.
      noteAnchor();
    }
  };
  for (const kind of moves) window.addEventListener(kind, stop, { passive: true, capture: true });
  window.addEventListener("scroll", scrolled, { passive: true });
  release = stop;
}

// The distance under the top bar a jump to `target` puts it at (its scroll margin), for
// a hold that brings it there where the jump could not.
export function jumpOffset(target: Element): number {
  return (parseFloat(getComputedStyle(target).scrollMarginTop) || 0) - barBottom();
}

// Where no place is held, the block at the view's top edge stays where it stands as
// what is above it grows (diagrams drawn late, pictures, the parts of a long page laid
// out, the pages' drawing taking the server's place): the browser's own anchoring lets
// go of its node where the text it held is drawn anew, and diagrams then drawn above
// the reader pushed the text read out of view. A scroll by anyone (the reader, the
// pages) chooses the block anew.
let anchor: { page: string; node: Element; named: Named; offset: number; scroll: number } | undefined;

// The first block whose bottom is below the view's top edge: the parts of a long page
// not laid out (near the view they are) are passed over whole, their blocks unread.
function topBlock(article: HTMLElement): HTMLElement | undefined {
  const edge = barBottom();
  const content = article.querySelector(":scope > .page-content");
  if (content === null) return undefined;
  for (const child of content.children) {
    if (!(child instanceof HTMLElement) || child.getBoundingClientRect().bottom <= edge) continue;
    if (child.dataset["block"] !== undefined) return child;
    const first = child.firstElementChild;
    if (first === null || !first.checkVisibility({ contentVisibilityAuto: true })) continue;
    for (const block of child.children) {
      if (block instanceof HTMLElement && block.dataset["block"] !== undefined && block.getBoundingClientRect().bottom > edge) return block;
    }
  }
  return undefined;
}

function noteAnchor(): void {
  anchor = undefined;
  if (release !== undefined || window.scrollY < 1) return;
  const article = articleShown();
  const page = article?.dataset["page"];
  if (article === null || page === undefined) return;
  const block = topBlock(article);
  if (block === undefined) return;
  anchor = { page, node: block, named: nameOf(block), offset: block.getBoundingClientRect().top - barBottom(), scroll: window.scrollY };
}

function followAnchor(): void {
  if (release !== undefined || anchor === undefined) return;
  const node = findAgain(anchor.node, anchor.named);
  if (node === undefined) {
    noteAnchor();
    return;
  }
  anchor.node = node;
  const off = node.getBoundingClientRect().top - barBottom() - anchor.offset;
  // Moved by another since the block was chosen (a scroll whose word has not come yet):
  // the block is chosen anew, unless the move kept it in place (the browser's own).
  if (Math.abs(window.scrollY - anchor.scroll) >= 1) {
    if (Math.abs(off) < 1) anchor.scroll = window.scrollY;
    else noteAnchor();
    return;
  }
  if (Math.abs(off) < 1) return;
  window.scrollBy(0, off);
  anchor.scroll = window.scrollY;
}

let following = false;

// Installed once the pages' screen stands (main.ts).
export function followGrowthAbove(): void {
  if (following || typeof ResizeObserver === "undefined") return;
  const page = document.getElementById("page");
  if (page === null) return;
  following = true;
  const sizes = new ResizeObserver(followAnchor);
  const watch = (): void => {
    sizes.disconnect();
    const now = document.getElementById("page");
    if (now !== null) sizes.observe(now);
    const article = articleShown();
    if (article !== null) {
      sizes.observe(article);
      for (const grows of article.querySelectorAll(".diagram, img, .served-first, .served-rest")) sizes.observe(grows);
    }
    const bar = document.querySelector(".top-bar");
    if (bar !== null) sizes.observe(bar);
  };
  watch();
  // A drawing of the page put in the place of another: what grows in it is watched,
  // and the block chosen is found in it at once, before it is painted. What the pages
  // change in the page drawn (a diagram drawn, a part laid out, a room taken) is
  // followed as soon as it is made, in the same task, not once the next frame's layout
  // tells the sizes: a scroll of the reader's that the browser applies in that frame
  // is told to the pages first, and the block at the top edge was chosen anew in a
  // layout that had grown above it unfollowed, some thousands of pixels above the text
  // the reader scrolled to.
  let shown = articleShown();
  new MutationObserver((changes) => {
    const now = articleShown();
    if (now === shown) {
      if (now !== null && changes.some((change) => now.contains(change.target))) followAnchor();
      return;
    }
    shown = now;
    watch();
    followAnchor();
  }).observe(document.getElementById("view") ?? page, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ["style", "class", "hidden", "open", "src", "width", "height", "data-state"],
  });
  window.addEventListener("scroll", noteAnchor, { passive: true });
  noteAnchor();
}
