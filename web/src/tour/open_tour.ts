// "Take the tour": sets the tour up in the home folder when it is not there yet
// (`tour.open`) and opens its book. The start page and the settings page both offer
// it; the settings page also starts it over ("Start the tour over": `tour.reset`, as
// `zenip tour reset` does). A failure (the home folder cannot hold the tour) shows
// beside the button.
import { call } from "../api";
import { el } from "../dom";

interface TourAction {
  method: "tour.open" | "tour.reset";
  className: string;
  label: string;
  working: string;
}

// A button that calls the action's method and opens the tour it answers.
function tourButton(action: TourAction, status: HTMLElement, openDocument: (id: string) => void): HTMLButtonElement {
  const { method, className, label, working } = action;
  const button = el("button", { type: "button", class: className }, label);
  button.addEventListener("click", () => {
    button.disabled = true;
    status.dataset["state"] = "opening";
    status.textContent = working;
    call(method).then(
      (opened) => {
        button.disabled = false;
        delete status.dataset["state"];
        status.textContent = "";
        openDocument(opened.id);
      },
      (error: unknown) => {
        button.disabled = false;
        status.dataset["state"] = "failed";
        status.textContent = error instanceof Error ? error.message : String(error);
      },
    );
  });
  return button;
}

export function drawTourOpener(openDocument: (id: string) => void, withReset = false): HTMLElement {
  const status = el("p", { class: "tour-open-status", role: "status" });
  const open = tourButton(
    { method: "tour.open", className: "ui-button tour-open", label: "Take the tour", working: "Setting the tour up…" },
    status,
    openDocument,
  );
  const reset = withReset
    ? [
        " ",
        tourButton(
          { method: "tour.reset", className: "ui-button tour-reset", label: "Start the tour over", working: "Writing the tour anew…" },
          status,
          openDocument,
        ),
      ]
    : [];
  return el(
    "section",
    { class: "tour-opener" },
    el("p", {}, "New to zenip? The tour teaches it by using it, with a guide agent beside you."),
    el("p", {}, open, ...reset),
    status,
  );
}
