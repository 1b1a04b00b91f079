// What the server cannot make durable, said above the page while it lasts. The answer of
// `status` carries `not_saving` while changes cannot be written to the journal (a full
// disk, a home that cannot be written), `state_file_not_replaced` while only state.json
// cannot be replaced, and `journal_kept_aside` after a damaged journal was set aside at
// start. A full disk sends no event, so the status is asked at each connection and every
// few seconds; the strip goes as soon as the server writes again.
import { call } from "./api";
import { el } from "./dom";
import { localTime } from "./dates";
import type { StatusAnswer } from "./generated/records";

const checkEveryMs = 5000;

// The lines the strip shows for a status answer; none when the server saves everything.
export function storageWarnings(status: StatusAnswer): string[] {
  const lines: string[] = [];
  if (status.not_saving != null) {
    const { cause, since } = status.not_saving;
    lines.push(`Changes are not being saved since ${localTime(since)}: ${cause}`);
  }
  if (status.state_file_not_replaced != null) {
    const { cause, since } = status.state_file_not_replaced;
    lines.push(`state.json cannot be replaced since ${localTime(since)} (the journal keeps every change): ${cause}`);
  }
  const kept = status.journal_kept_aside;
  if (kept != null) {
    lines.push(`A damaged journal was kept aside as ${kept.kept_as} (at byte ${kept.offset}: ${kept.damage})`);
  }
  return lines;
}

export function startStorageWarning(before: HTMLElement): { check(): void } {
  const strip = el("div", { id: "storage-warning", class: "storage-warning", role: "alert", hidden: "" });
  before.before(strip);
  let asking = false;
  const check = (): void => {
    if (asking) return;
    asking = true;
    call("status")
      .then((status) => {
        const lines = storageWarnings(status);
        strip.replaceChildren(...lines.map((line) => el("p", {}, line)));
        strip.hidden = lines.length === 0;
      })
      // An unreachable server is the connection's to tell, not this strip's.
      .catch(() => undefined)
      .finally(() => {
        asking = false;
      });
  };
  check();
  window.setInterval(check, checkEveryMs);
  return { check };
}
