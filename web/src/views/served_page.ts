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
