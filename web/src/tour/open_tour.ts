// "Take the tour": sets the tour up in the home folder when it is not there yet
// (`tour.open`) and opens its book. The start page and the settings page both offer
// it; a failure (the home folder cannot hold the tour) shows beside the button.
import { call } from "../api";
import { el } from "../dom";

interface OpenedTour {
  id: string;
}

export function drawTourOpener(openDocument: (id: string) => void): HTMLElement {
  const button = el("button", { type: "button", class: "ui-button tour-open" }, "Take the tour");
  const status = el("p", { class: "tour-open-status", role: "status" });
  button.addEventListener("click", () => {
    button.disabled = true;
    status.dataset["state"] = "opening";
    status.textContent = "Setting the tour up…";
    call<OpenedTour>("tour.open").then(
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
  return el(
    "section",
    { class: "tour-opener" },
    el("p", {}, "New to zenip? The tour teaches it by using it, with a guide agent beside you."),
    el("p", {}, button),
    status,
  );
}
