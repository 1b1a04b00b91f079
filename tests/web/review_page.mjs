// What the browser scripts of review pages share.
// Waits until the review is drawn from its latest answer.
export const reviewSettled = (page) => page.waitForSelector('.review[data-state="ready"]:not([data-fetching])', { timeout: 30000 });

// The words of the marks of a file that its box cuts: a mark reaching past the edge of
// the lines it stands among (or of the file), or whose text runs past its own.
export const cutMarks = (page, file) =>
  page.$$eval(`.review-file[data-path="${file}"] .review-thread`, (nodes) =>
    nodes
      .filter((node) => {
        const box = node.getBoundingClientRect();
        const scroller = (node.closest(".review-hunk") ?? node.closest(".review-file")).getBoundingClientRect();
        return box.left < scroller.left - 0.5 || box.right > scroller.right + 0.5 || node.scrollWidth > node.clientWidth + 1;
      })
      .map((node) => node.textContent),
  );
