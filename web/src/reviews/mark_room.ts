// The marks of a line stand beside it in the room the line's code leaves them. A long
// line leaves them none that shows: they would stand past the window's edge, or be
// squeezed into a column a word wide. Such marks go under their line, as in a narrow
// file, where their words read across the file's width. Measured again whenever the
// lines change width.

// Below this width a mark that wraps reads a word a line.
const readableRem = 16;

let watching: ResizeObserver | undefined;

function placeMarks(hunk: HTMLElement): void {
  const rows = Array.from(hunk.querySelectorAll<HTMLElement>(":scope > .review-row")).filter((row) => row.querySelector(":scope > .review-line-marks") !== null);
  if (rows.length === 0) return;
  // Each measured where it stands beside its line: the lines alone decide, not where
  // an earlier width put the mark.
  for (const row of rows) delete row.dataset["markUnder"];
  const readable = readableRem * parseFloat(getComputedStyle(document.documentElement).fontSize);
  // The edge of what the lines show scrolled to their start, wherever they are scrolled.
  const edge = hunk.getBoundingClientRect().left - hunk.scrollLeft + hunk.clientWidth;
  const under = rows.filter((row) =>
    Array.from(row.querySelectorAll<HTMLElement>(":scope > .review-line-marks > .review-thread")).some((mark) => {
      const box = mark.getBoundingClientRect();
      const wraps = box.height > parseFloat(getComputedStyle(mark).lineHeight) * 1.5;
      return box.right > edge + 0.5 || (wraps && box.width < readable);
    }),
  );
  for (const row of under) row.dataset["markUnder"] = "";
}

function placeFileMarks(file: Element): void {
  for (const hunk of file.querySelectorAll<HTMLElement>(":scope > .review-hunk")) placeMarks(hunk);
}

// Keeps the marks of the review drawn in `slot` readable: placed at once, so that
// nothing reading the review drawn finds a mark where it will not stay, then again
// whenever a file changes width (told by its head, whose height the marks leave alone:
// watching the lines themselves, which a mark going under makes taller, would have the
// watching answer itself) or opens. The marks of a review drawn before are no longer
// watched.
export function keepMarksReadable(slot: HTMLElement): void {
  watching?.disconnect();
  watching = new ResizeObserver((entries) => {
    for (const entry of entries) if (entry.target.parentElement !== null) placeFileMarks(entry.target.parentElement);
  });
  for (const file of slot.querySelectorAll<HTMLDetailsElement>("details.review-file")) {
    if (file.isConnected) placeFileMarks(file);
    const head = file.querySelector(":scope > summary");
    if (head !== null) watching.observe(head);
    file.addEventListener("toggle", () => placeFileMarks(file));
  }
}
