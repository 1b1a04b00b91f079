// The conversations panel keeps its heading, and under it the open conversation's
// heading, stuck at its top and the open conversation's reply box at its foot
// (comments.css). Whatever the panel brings into view (a message shown, a control
// reached with Tab, a questions form's "Send answers", a suggested answer) stops clear
// of them: the panel's scroll padding and the open conversation's scroll margin are
// their heights, measured here as they change. A reply box grows with its text, its chips and the dictation bar, and a
// heading at 390 px is not the one at 1400 px, so no fixed padding fits them.
let panel: HTMLElement | undefined;
const sizes = new ResizeObserver(() => measure());

function measure(): void {
  // A hidden panel measures nothing: the heights it last showed hold until it shows
  // again, since a conversation opened with the panel is brought into view before the
  // panel's new sizes are told here.
  if (panel === undefined || panel.hidden) return;
  const head = panel.querySelector<HTMLElement>(".zc-panel-head");
  let foot = 0;
  for (const box of Array.from(panel.querySelectorAll<HTMLElement>(".zc-thread.zc-open .zc-composer"))) {
    foot = Math.max(foot, box.getBoundingClientRect().height);
  }
  const heading = panel.querySelector<HTMLElement>(".zc-thread.zc-open > .zc-heading");
  panel.style.setProperty("--zc-head-height", `${Math.ceil(head?.getBoundingClientRect().height ?? 0)}px`);
  panel.style.setProperty("--zc-open-heading-height", `${Math.ceil(heading?.getBoundingClientRect().height ?? 0)}px`);
  panel.style.setProperty("--zc-foot-height", `${Math.ceil(foot)}px`);
}

// `root`: the panel, whose heading is measured from now on.
export function keepClearOfStuckParts(root: HTMLElement): void {
  panel = root;
  const head = root.querySelector(".zc-panel-head");
  if (head !== null) sizes.observe(head);
}

// Whether a reply box is stuck at the panel's foot, over the conversation's end, or
// stands where it belongs, below what it follows: told by a mark right after it, which
// lies below the panel's foot while the box sticks. Only a stuck box covers anything;
// a margin kept above one that stands in its place had a button just above it, once
// pressed (and so focused), pull the conversation up from under the pointer.
const ends = new IntersectionObserver((entries) => {
  for (const entry of entries) {
    const below = !entry.isIntersecting && entry.boundingClientRect.top >= (entry.rootBounds?.bottom ?? Infinity);
    entry.target.closest(".zc-thread")?.classList.toggle("zc-foot-stuck", below);
  }
});

// A conversation's reply box, measured while its conversation is open (a closed one
// takes no room).
export function measureReplyBox(box: HTMLElement): void {
  sizes.observe(box);
  const heading = box.closest(".zc-thread")?.querySelector(":scope > .zc-heading");
  if (heading != null) sizes.observe(heading);
  const end = document.createElement("div");
  end.className = "zc-foot-end";
  end.setAttribute("aria-hidden", "true");
  box.after(end);
  ends.observe(end);
}
