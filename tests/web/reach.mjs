// Whether a control is where a human can press it: the element at its middle is itself
// (or inside it), inside the window, and pressing it there. Shared by the scripts that
// look at what covers what.
export const drawn = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));

// The middle of the element `selector` names, when what shows there is the element
// itself, inside the window; none otherwise.
export const middleOf = (page, selector) =>
  page.evaluate((selector) => {
    const node = document.querySelector(selector);
    if (node === null) return null;
    const box = node.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    if (box.width === 0 || x < 0 || y < 0 || x > innerWidth || y > innerHeight) return null;
    const hit = document.elementFromPoint(x, y);
    return hit !== null && (hit === node || node.contains(hit)) ? { x, y } : null;
  }, selector);

export const inReach = async (page, selector) => (await middleOf(page, selector)) !== null;

// Presses the element where it shows; false when something else shows there.
export async function pressWhereItShows(page, selector) {
  const at = await middleOf(page, selector);
  if (at === null) return false;
  await page.mouse.click(at.x, at.y);
  return true;
}

// The selectors of `selectors` not in reach, each first scrolled into view where it
// scrolls (a panel's reply box below its messages).
export async function outOfReach(page, selectors) {
  const out = [];
  for (const selector of selectors) {
    await page.evaluate((selector) => document.querySelector(selector)?.scrollIntoView({ block: "nearest" }), selector);
    if (!(await inReach(page, selector))) out.push(selector);
  }
  return out;
}
