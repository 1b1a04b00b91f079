// The book's own buttons in the top bar ("Pages" where the page list is a drawer, "On
// this page" where the contents column is not shown): the bar stays at the top of the
// window, so both are at hand wherever the reader is in a page. The bar shows the
// buttons of the book screen in the view, none on other screens.
const owned = new WeakMap<Element, HTMLElement>();
let following = false;
// The buttons the server drew into the bar of the first frame (first_page.cpp), if it
// did: they stand until the first screen is in the view, and the book's own "On this
// page" stands as they did until its page is drawn. Emptied meanwhile, the slot let the
// tabs beside it move over and back under the reader.
let served = document.getElementById("top-book")?.querySelector<HTMLElement>(".contents-button") ?? null;

// Whether "On this page" stood hidden in the bar the server drew (hidden where it drew none).
export function servedContentsHidden(): boolean {
  return served?.hidden ?? true;
}

function showButtonsOfView(): void {
  const slot = document.getElementById("top-book");
  const screen = document.querySelector("#view > .book-screen");
  if (slot === null) return;
  if (served !== null && slot.contains(served) && document.getElementById("view")?.childElementCount === 0) return;
  served = null;
  const buttons = screen === null ? undefined : owned.get(screen);
  if (buttons === undefined) slot.replaceChildren();
  else if (slot.firstElementChild !== buttons) slot.replaceChildren(buttons);
}

// `buttons` stand in the top bar while `screen` is the view.
export function topBarButtons(screen: HTMLElement, buttons: HTMLElement): void {
  owned.set(screen, buttons);
  const view = document.getElementById("view");
  if (!following && view !== null) {
    following = true;
    new MutationObserver(showButtonsOfView).observe(view, { childList: true });
  }
  showButtonsOfView();
}
