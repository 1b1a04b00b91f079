// Every tab of the session within reach however few the strip shows: a narrow top bar
// (a phone's, or one the search, the badges and the focus views' switch share) leaves
// room for a tab or two, and the strip shows only the tabs that fit whole (tabs.ts). The
// button after the strip (index.html; the server shows it with the page it draws, so
// the bar keeps its first frame) opens a list of every tab whenever the session has
// more than one; choosing one goes to its document as its tab does.
import { el } from "../dom";

let button: HTMLButtonElement | undefined;
let list: HTMLElement | undefined;

function closeList(): void {
  list?.remove();
  list = undefined;
  button?.setAttribute("aria-expanded", "false");
}

// The list under the button, inside the window, each tab as a link of its own.
function openList(strip: HTMLElement, opener: HTMLButtonElement): void {
  closeList();
  const items = Array.from(strip.querySelectorAll<HTMLAnchorElement>(".tab")).map((tab) => {
    const item = el("a", { class: "tabs-menu-item", role: "menuitem", href: tab.getAttribute("href") ?? "", "data-document": tab.dataset["document"], title: tab.title }, tab.textContent);
    if (tab.getAttribute("aria-selected") === "true") item.setAttribute("aria-current", "page");
    item.addEventListener("click", closeList);
    return item;
  });
  const node = el("div", { class: "tabs-menu", role: "menu", "aria-label": "Tabs" }, ...items);
  node.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    closeList();
    opener.focus();
  });
  document.body.append(node);
  list = node;
  opener.setAttribute("aria-expanded", "true");
  const at = opener.getBoundingClientRect();
  const bar = opener.closest(".top-bar")?.getBoundingClientRect() ?? at;
  const margin = 8;
  node.style.top = `${Math.round(bar.bottom)}px`;
  node.style.left = `${Math.round(Math.max(margin, Math.min(at.left, window.innerWidth - node.offsetWidth - margin)))}px`;
  items.find((item) => item.hasAttribute("aria-current"))?.focus();
}

// A press outside the open list closes it.
document.addEventListener("click", (event) => {
  if (list !== undefined && event.target instanceof Node && !list.contains(event.target)) closeList();
});

// Shows the button while the strip `strip` holds more than one tab, hides it (and its
// list) otherwise. Called whenever the strip is drawn.
export function offerEveryTab(strip: HTMLElement): void {
  const more = document.getElementById("tabs-more");
  if (!(more instanceof HTMLButtonElement)) return;
  if (button !== more) {
    button = more;
    more.addEventListener("click", (event) => {
      event.stopPropagation();
      if (list !== undefined) closeList();
      else openList(strip, more);
    });
  }
  // Written only when it changes: the top bar lays itself out anew on every change of
  // its children's attributes.
  const several = strip.querySelectorAll(".tab").length > 1;
  if (more.hidden === several) more.hidden = !several;
  if (!several) closeList();
}
