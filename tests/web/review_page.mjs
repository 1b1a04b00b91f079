// What the browser scripts of review pages share.
import { ready } from "./browser.mjs";

// The message the conversations panel lights, once one is lit, read in the page as the
// light comes, which lasts a moment only: its id and words, whether it stands in the
// window, the page shown, its conversation's waiting line and whether that has a reply box.
export const litMessage = async (page) => {
  const lit = await page.waitForFunction(
    () => {
      const node = document.querySelector("#conversations .zc-message[data-shown]");
      if (node === null) return false;
      const box = node.getBoundingClientRect();
      const middle = document.elementFromPoint(box.left + Math.min(box.width / 2, 40), box.top + Math.min(box.height / 2, 10));
      const thread = node.closest(".zc-thread");
      return {
        message: node.dataset.message,
        says: node.querySelector(".zc-text")?.textContent.trim() ?? null,
        in_view: box.top >= 0 && box.bottom <= window.innerHeight + 1 && node.contains(middle),
        page: document.querySelector("#page").dataset.page,
        waits: thread.querySelector(".zc-waits-for-send")?.textContent ?? null,
        reply_box: thread.querySelector(".zc-thread-body textarea") !== null,
      };
    },
    null,
    { timeout: 30000 },
  );
  return lit.jsonValue();
};
// Waits until the review is drawn from its latest answer.
export const reviewSettled = (page) => page.waitForSelector('.review[data-state="ready"]:not([data-fetching])', { timeout: 30000 });

// A new window of `width`×`height` on the review page `review` of the book `book`, once
// the review is drawn: its context (to close) and its page.
export const openReview = async (browser, url, book, review, width, height) => {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  await page.goto(`${url}/d/${book}/p/${review}`);
  await ready(page, review);
  await reviewSettled(page);
  return { context, page };
};

// The words of the marks of a file that its box cuts: a mark reaching past the edge of
// the lines it stands among (or of the file), or whose text runs past its own. Found and
// measured in one go: marks found before a review drawn again measure as nothing.
export const cutMarks = (page, file) =>
  page.evaluate(
    (file) =>
      [...document.querySelectorAll(`.review-file[data-path="${CSS.escape(file)}"] .review-thread`)]
      .filter((node) => {
        const box = node.getBoundingClientRect();
        const scroller = (node.closest(".review-hunk") ?? node.closest(".review-file")).getBoundingClientRect();
        return box.left < scroller.left - 0.5 || box.right > scroller.right + 0.5 || node.scrollWidth > node.clientWidth + 1;
      })
      .map((node) => node.textContent),
    file,
  );

// Clicks what `selector` finds as the human does: brought into view, at its middle,
// once nothing else stands there; fails saying what covers it when the press would
// land on something else. Found, measured and checked at once, in the page: a review
// drawn again meanwhile has its marks where they were.
export const clickUncovered = async (page, selector) => {
  const point = await page.waitForFunction(
    (selector) => {
      const node = document.querySelector(selector);
      if (node === null) return false;
      node.scrollIntoView({ block: "center", inline: "nearest" });
      const box = node.getBoundingClientRect();
      const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
      const hit = document.elementFromPoint(x, y);
      return { x, y, covered: hit !== null && node.contains(hit) ? null : (hit?.className ?? "nothing") };
    },
    selector,
    { timeout: 30000 },
  );
  const { x, y, covered } = await point.jsonValue();
  if (covered !== null) throw new Error(`${covered} covers ${selector}, where the human clicks`);
  await page.mouse.click(x, y);
};

// Closes the conversation the last mark opened, if one shows, and waits for the review
// drawn again: the lines take the room it took, and its marks are new ones.
export const closeConversation = async (page) => {
  if (await page.isVisible(".zc-close")) {
    await page.click(".zc-close");
    await reviewSettled(page);
  }
};

// Clicks the mark `selector` finds as the human does and reads the message its
// conversation lights: its words and whether it stands in the window.
export const openedByMark = async (page, selector) => {
  await clickUncovered(page, selector);
  const { says, in_view } = await litMessage(page);
  return { says, in_view };
};

// Whether the message `id` of the open conversation stands in the window, nothing over
// its words, once the conversation is at rest: read (its unread mark gone), every message's
// text drawn, and two frames on.
export const messageInViewAtRest = async (page, id) => {
  await page.waitForFunction(
    () =>
      document.querySelector("#conversations .zc-thread.zc-open:not(.zc-unread)") !== null &&
      document.querySelector("#conversations .zc-thread.zc-open .zc-text:not([data-rendered])") === null,
    null,
    { timeout: 30000 },
  );
  return page.evaluate(
    (id) =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            const node = document.querySelector(`#conversations .zc-thread.zc-open .zc-message[data-message="${CSS.escape(id)}"]`);
            if (node === null) return done(false);
            const box = node.getBoundingClientRect();
            const middle = document.elementFromPoint(box.left + Math.min(box.width / 2, 40), box.top + Math.min(box.height / 2, 10));
            done(box.top >= 0 && box.bottom <= window.innerHeight + 1 && node.contains(middle));
          }),
        ),
      ),
    id,
  );
};
