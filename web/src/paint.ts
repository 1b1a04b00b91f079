// Resolves once the browser has painted what was drawn before this was called: work that
// holds the browser a while (a large book's page list, a diagram) waits for it, so the
// text drawn just before it is seen first. A page not on screen paints nothing and
// does not wait; nor does one whose frames stop (a tab hidden meanwhile) for long.
export function afterPaint(): Promise<void> {
  return new Promise((done) => {
    if (document.visibilityState === "hidden") {
      done();
      return;
    }
    requestAnimationFrame(() => setTimeout(done, 0));
    setTimeout(done, 1000);
  });
}

// `work` run at the next frame, once however many times the answer is called before it:
// for what many observers may ask for in one frame (a fit, a placing), done once.
export function onceNextFrame(work: () => void): () => void {
  let asked = 0;
  return () => {
    if (asked !== 0) return;
    asked = requestAnimationFrame(() => {
      asked = 0;
      work();
    });
  };
}

// Resolves once the browser has time to spare after the frames it has to draw; where it
// never has (a page kept busy), after a few seconds all the same. Work the reader does not
// wait for (pages fetched ahead) waits for it, so that it takes nothing from the page.
export function whenIdle(): Promise<void> {
  return new Promise((done) => {
    if (typeof requestIdleCallback === "function") requestIdleCallback(() => done(), { timeout: 5000 });
    else setTimeout(done, 0);
  });
}
