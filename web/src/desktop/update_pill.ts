// The update notice of the ordinary pages inside the app: a pill "<version> available"
// while an update is offered (a click opens the update window), and after an update a
// card "zenip <version> is installed." with What's new and a close button. It reads
// the app's update state once and follows every `zenip-update` event.
import type { AppBridge } from "../app_bridge";
import { el } from "../dom";

interface PillState {
  phase?: string;
  version?: string | null;
  whats_new?: { version?: string } | null;
}

const quietPhases = ["current", "offline"];

export class UpdatePill {
  readonly root = el("div", { class: "update-notice" });

  constructor(private readonly bridge: AppBridge) {}

  start(): void {
    window.addEventListener("zenip-update", (event) => this.draw((event as CustomEvent<PillState>).detail));
    this.bridge.invoke("update_state").then(
      (state) => this.draw(state as PillState),
      () => undefined,
    );
  }

  private call(command: string, args?: Record<string, unknown>): void {
    this.bridge.invoke(command, args).catch(() => undefined);
  }

  draw(state: PillState | null | undefined): void {
    const parts: HTMLElement[] = [];
    const offered = state?.version;
    if (typeof offered === "string" && offered !== "" && !quietPhases.includes(state?.phase ?? "")) {
      const pill = el("button", { type: "button", class: "ui-button update-pill" }, `${offered} available`);
      pill.addEventListener("click", () => this.call("update_open", { whatsNew: false }));
      parts.push(pill);
    }
    const installed = state?.whats_new;
    if (installed !== null && installed !== undefined) {
      const open = el("button", { type: "button", class: "ui-button update-whats-new" }, "What's new");
      open.addEventListener("click", () => this.call("update_open", { whatsNew: true }));
      const close = el("button", { type: "button", class: "ui-button update-card-close", "aria-label": "Close" }, "×");
      close.addEventListener("click", () => this.call("update_dismiss"));
      parts.push(
        el("div", { class: "update-card", role: "status" }, el("span", {}, `zenip ${installed.version ?? ""} is installed.`), open, close),
      );
    }
    this.root.replaceChildren(...parts);
  }
}
