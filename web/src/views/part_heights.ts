// The height each part of a long page the server drew (src/server/http/first_page.cpp:
// the blocks past the first ones, laid out by the browser only near the view) was last
// laid out at, in this browser: by the part's own blocks (its key), the window's width
// and the appearance its text is set in. The page drawn again (a reload, a later visit)
// gives each part that room before it is laid out (web/index.html reads these keys), so
// the parts above a place stand as tall as they stood when the place was left and the
// place is found at the offset it was left at.
import { KeptHeights } from "../kept_heights";

const heights = new KeptHeights("zenip-part-heights", 1000);

// What of the root sets a part's text (appearance.ts): the face, the text's size, the
// column's width and the ligatures.
function looks(): string {
  const root = document.documentElement;
  return [root.dataset["pageFont"] ?? "", root.style.getPropertyValue("--page-text"), root.style.getPropertyValue("--page-width"), root.dataset["ligatures"] ?? ""].join("/");
}

const keyOf = (part: string): string => `${window.innerWidth} ${looks()} ${part}`;

export function partsOf(article: HTMLElement): HTMLElement[] {
  return Array.from(article.querySelectorAll<HTMLElement>(".page-content > .served-first, .page-content > .served-rest"));
}

let stopWatching = (): void => undefined;

// Notes the height of each part of `article` whenever the browser lays it out anew; the
// article drawn before is no longer watched.
export function watchPartHeights(article: HTMLElement): void {
  stopWatching();
  stopWatching = () => undefined;
  const parts = partsOf(article).filter((part) => part.dataset["heightKey"] !== undefined);
  if (parts.length === 0 || typeof ResizeObserver === "undefined") return;
  const observer = new ResizeObserver((entries) => {
    for (const entry of entries) {
      const part = entry.target as HTMLElement;
      const key = part.dataset["heightKey"];
      // A part the browser has not laid out stands in the room it was given, not its own.
      const first = part.firstElementChild;
      if (key === undefined || first === null || !first.checkVisibility({ contentVisibilityAuto: true })) continue;
      const size = entry.contentBoxSize[0];
      if (size !== undefined) heights.keep(keyOf(key), size.blockSize);
    }
  });
  for (const part of parts) observer.observe(part);
  // A part laid out in the room it was given (as tall as it stands laid out, or when the
  // browser takes it up again) changes no size: it is measured anew once laid out.
  const laidOut = (event: Event): void => {
    const part = event.target;
    if (!(part instanceof HTMLElement) || !parts.includes(part) || (event as ContentVisibilityAutoStateChangeEvent).skipped) return;
    observer.unobserve(part);
    observer.observe(part);
  };
  article.addEventListener("contentvisibilityautostatechange", laidOut, true);
  // Leaving (a reload, another address), each part as it stands, laid out or not: the
  // place being left was measured over these heights, and the next drawing of the page
  // gives each part the same room.
  const leaving = (): void => {
    for (const part of parts) {
      const key = part.dataset["heightKey"];
      if (key !== undefined && part.isConnected) heights.keepNow(keyOf(key), part.getBoundingClientRect().height);
    }
  };
  window.addEventListener("pagehide", leaving);
  stopWatching = () => {
    observer.disconnect();
    article.removeEventListener("contentvisibilityautostatechange", laidOut, true);
    window.removeEventListener("pagehide", leaving);
  };
}
