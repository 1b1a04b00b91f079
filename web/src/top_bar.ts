// The top bar holds one row while its badges (the dock's folded boxes and the
// conversations' pill) fit beside the tabs; when they do not, or on a phone whenever it
// shows them or the focus views' switch, they take rows of their own below the tabs,
// as many as they need, so that each stays whole inside the window. Whatever stands
// under the bar (the conversations' sheet, the drawer, the sticky heads) begins where
// the bar ends: the bar's height is the pages' `--top` while it holds more than a row.
// The focus views' switch comes in once a review is drawn, after the bar's first frame:
// where its choices' full names would not leave that row room for the rest, it names
// them short, so that its coming never gives the bar a row and pushes the page down.
import { boxesSettled, roomHeld } from "./float_dock";

const narrow = window.matchMedia("(max-width: 600px)");

// The tabs give up room down to this before the badges leave their row: the width
// they take beside the brand as a rule (app.css).
const tabsRoom = 96;

const shown = (node: Element): boolean => node.getClientRects().length > 0;

function widthOf(node: Element): number {
  return node.getBoundingClientRect().width;
}

// The width a control needs to show whole, however far the row squeezes it now.
function wholeWidth(node: Element): number {
  return Math.ceil(node.scrollWidth + (widthOf(node) - node.clientWidth));
}

// The room the tab strip gives up no more of: the session's name and the tab shown,
// each whole (wrapped or scrolled away, the name stood cut under the brand and the tab
// cut by the list of every tab), at least `tabsRoom` and never more than all its tabs.
function tabsNeed(strip: Element): number {
  const name = strip.querySelector(".tab-session");
  const tab = strip.querySelector('.tab[aria-selected="true"]');
  const bar = strip.querySelector(".tab-bar");
  const gap = bar === null ? 0 : parseFloat(getComputedStyle(bar).columnGap) || 0;
  let need = 0;
  if (name !== null && shown(name)) need += wholeWidth(name) + (parseFloat(getComputedStyle(name).marginRight) || 0) + gap;
  if (tab !== null && shown(tab)) need += wholeWidth(tab);
  return Math.min(Math.max(tabsRoom, Math.ceil(need)), Math.ceil(strip.scrollWidth));
}

// Whether the bar's first row holds the badges, measured in either form of the bar: each
// badge whole beside the brand, the tabs (at most `tabsRoom`), the search, the focus
// views' switch and the connection, each at its width now or, `whole`, at the width it
// needs to show whole (without badges: whether these fit).
function fitsOneRow(bar: HTMLElement, dock: HTMLElement | null, whole = false): boolean {
  const style = getComputedStyle(bar);
  const gap = parseFloat(style.columnGap) || 0;
  const others = Array.from(bar.children).filter((node) => node.id !== "top-dock" && shown(node));
  const taken = others.reduce((sum, node) => sum + (node.id === "tabs" ? (whole ? tabsNeed(node) : Math.min(widthOf(node), tabsNeed(node))) : whole ? wholeWidth(node) : widthOf(node)), 0);
  const room = bar.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - taken - gap * others.length;
  if (dock === null) return room >= -0.5;
  const dockGap = parseFloat(getComputedStyle(dock).columnGap) || 0;
  const badges = Array.from(dock.children).filter(shown);
  const needed = badges.reduce((sum, node) => sum + wholeWidth(node), 0) + dockGap * Math.max(0, badges.length - 1);
  return needed <= room + 0.5;
}

export function followTopBarHeight(): void {
  const bar = document.querySelector<HTMLElement>(".top-bar");
  const slot = document.getElementById("top-dock");
  if (bar === null || slot === null) return;
  const root = document.documentElement;
  const follow = (): void => {
    const dock = slot.querySelector<HTMLElement>(".float-dock");
    const badges = dock !== null && Array.from(dock.children).some(shown);
    const focusSwitch = bar.querySelector(".focus-switch:not([hidden])") !== null;
    delete bar.dataset["switch"];
    if (focusSwitch && !narrow.matches && !fitsOneRow(bar, badges ? dock : null, true)) bar.dataset["switch"] = "short";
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
  void boxesSettled.then(follow);
  follow();
}
