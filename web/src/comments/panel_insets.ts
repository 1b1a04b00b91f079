// The conversations panel keeps its heading stuck at its top and the open
// conversation's reply box at its foot (comments.css). Whatever the panel brings into
// view (a message shown, a control reached with Tab, a questions form's "Send
// answers", a suggested answer) stops clear of both: the panel's scroll padding is
// their heights, measured here as they change. A reply box grows with its text, its
// chips and the dictation bar, and a heading at 390 px is not the one at 1400 px, so
// no fixed padding fits them.
let panel: HTMLElement | undefined;
const sizes = new ResizeObserver(() => measure());

function measure(): void {
  if (panel === undefined) return;
  const head = panel.querySelector<HTMLElement>(".zc-panel-head");
  let foot = 0;
  for (const box of Array.from(panel.querySelectorAll<HTMLElement>(".zc-thread.zc-open .zc-composer"))) {
    foot = Math.max(foot, box.getBoundingClientRect().height);
  }
  panel.style.setProperty("--zc-head-height", `${Math.ceil(head?.getBoundingClientRect().height ?? 0)}px`);
  panel.style.setProperty("--zc-foot-height", `${Math.ceil(foot)}px`);
}

// `root`: the panel, whose heading is measured from now on.
export function keepClearOfStuckParts(root: HTMLElement): void {
  panel = root;
  const head = root.querySelector(".zc-panel-head");
  if (head !== null) sizes.observe(head);
}

// A conversation's reply box, measured while its conversation is open (a closed one
// takes no room).
export function measureReplyBox(box: HTMLElement): void {
  sizes.observe(box);
}
