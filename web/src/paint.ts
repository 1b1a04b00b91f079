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
