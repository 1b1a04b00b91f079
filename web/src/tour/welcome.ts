// `/welcome`: the guided tour, set up in the home folder when it is not there yet
// (`tour.open`), opened in place of this address, so going back does not land here
// again. A failure (the home folder cannot hold the tour) is said on the page, with the
// way to the start page.
import { call } from "../api";
import { el } from "../dom";

export async function openWelcome(view: HTMLElement, isCurrent: () => boolean, openDocument: (id: string) => void): Promise<void> {
  view.replaceChildren(el("main", { class: "home-empty", role: "status" }, "Setting the tour up…"));
  try {
    const opened = await call("tour.open");
    if (isCurrent()) openDocument(opened.id);
  } catch (error) {
    if (!isCurrent()) return;
    const message = error instanceof Error ? error.message : String(error);
    view.replaceChildren(
      el("main", { class: "failure", role: "alert" }, `The tour could not be set up: ${message}`, " ", el("a", { href: "/" }, "To the start page")),
    );
  }
}
