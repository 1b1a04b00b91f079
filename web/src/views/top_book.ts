// The book's own buttons in the top bar ("Pages" where the page list is a drawer, "On
// this page" where the contents column is not shown): the bar stays at the top of the
// window, so both are at hand wherever the reader is in a page. The bar shows the
// buttons of the book screen in the view, none on other screens.
const owned = new WeakMap<Element, HTMLElement>();
let following = false;

function showButtonsOfView(): void {
  const slot = document.getElementById("top-book");
  const screen = document.querySelector("#view > .book-screen");
  if (slot === null) return;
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
