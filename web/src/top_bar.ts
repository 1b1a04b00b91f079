// The top bar holds one row while its badges (the dock's folded boxes and the
// conversations' pill) fit beside the tabs; when they do not, or on a phone whenever it
// shows them or the focus views' switch, they take rows of their own below the tabs,
// as many as they need, so that each stays whole inside the window. Whatever stands
// under the bar (the conversations' sheet, the drawer, the sticky heads) begins where
// the bar ends: the bar's height is the pages' `--top` while it holds more than a row.
// The focus views' switch stands in the bar of a review page the server drew from its
// first frame (the server knows the flag and the page), else it comes in once a review
// is drawn: where its choices' full names would not leave that row room for the rest, it
// names them short, so that it never gives the bar a row and pushes the page down.
import { boxesSettled, roomHeld } from "./float_dock";

const narrow = window.matchMedia("(max-width: 600px)");

declare global {
  interface Window {
    // Whether the bar's first row holds the dock's badges (index.html, which lays the
    // first frame's bar out by the same rule before this script has come).
    zenipTopBarFits?: (bar: HTMLElement, dock: HTMLElement | null, whole?: boolean) => boolean;
  }
}

const shown = (node: Element): boolean => node.getClientRects().length > 0;

function fitsOneRow(bar: HTMLElement, dock: HTMLElement | null, whole = false): boolean {
  return window.zenipTopBarFits?.(bar, dock, whole) ?? true;
}

let settled = false;

export function followTopBarHeight(): void {
  const bar = document.querySelector<HTMLElement>(".top-bar");
  const slot = document.getElementById("top-dock");
  if (bar === null || slot === null) return;
  const root = document.documentElement;
  const follow = (): void => {
    const dock = slot.querySelector<HTMLElement>(".float-dock");
    const badges = dock !== null && Array.from(dock.children).some(shown);
    const focusSwitch = bar.querySelector(".focus-switch:not([hidden])") !== null;
    // The short names the first frame gave the switch (index.html, with every badge the
    // server named) stand until the boxes have spoken: the badges come one by one, and
    // the names grew long and short again as they came.
    const servedShort = !settled && bar.dataset["switch"] === "short";
    delete bar.dataset["switch"];
    if (focusSwitch && !narrow.matches && (servedShort || !fitsOneRow(bar, badges ? dock : null, true))) bar.dataset["switch"] = "short";
    const rows = (narrow.matches && (badges || focusSwitch)) || (dock !== null && badges && !fitsOneRow(bar, dock));
    // The rows the first frame reserved (index.html) stand until the boxes have spoken.
    const held = roomHeld() ? parseFloat(root.style.getPropertyValue("--float-bar-held")) || 0 : 0;
    bar.style.minHeight = "";
    if (!rows && held > 0) {
      bar.dataset["rows"] = "many";
      bar.style.minHeight = `${held}px`;
      root.style.setProperty("--top", `${held}px`);
      return;
    }
    if (!rows) {
      delete bar.dataset["rows"];
      root.style.removeProperty("--top");
      return;
    }
    bar.dataset["rows"] = "many";
    // A whole number of pixels, as the one-row bar's: what is placed under the bar (a
    // reading place given in pixels, say) lands where it did.
    const height = `${Math.max(held, Math.ceil(bar.getBoundingClientRect().height))}px`;
    bar.style.minHeight = height;
    root.style.setProperty("--top", height);
  };
  new ResizeObserver(follow).observe(bar);
  // Badges come, go and change their words without the bar changing its size.
  new MutationObserver(follow).observe(bar, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ["hidden", "data-folded", "class"] });
  // The focus views hide the badges (the code alone) and show them again from the root.
  new MutationObserver(follow).observe(root, { attributes: true, attributeFilter: ["data-focus"] });
  narrow.addEventListener("change", follow);
  void boxesSettled.then(() => {
    settled = true;
    follow();
  });
  follow();
}
