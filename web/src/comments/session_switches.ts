// The session's two switches above its conversations: "Send at once" (`auto_send`: off,
// nothing the human writes goes to the agents until they press Send, which hands the
// conversations back as one prompt) and "Agents may resolve" (`auto_resolve`: new
// conversations let the agent resolve them once their task is done), with Send itself
// while sending at once is off.
import { call } from "../api";
import { button, note, showNote, toggle } from "../controls";
import { el } from "../dom";
import type { SessionFacts } from "./unread_dot";

export class SessionSwitches {
  readonly root = el("div", { class: "zc-session-switches", hidden: "" });
  private drawn = "";

  draw(session: SessionFacts | undefined): void {
    const id = session?.id;
    const key = JSON.stringify([id, session?.auto_send, session?.auto_resolve]);
    if (key === this.drawn) return;
    this.drawn = key;
    this.root.hidden = id === undefined;
    if (id === undefined) {
      this.root.replaceChildren();
      return;
    }
    const said = note({ class: "zc-session-note" });
    const failed = (error: unknown): void => showNote(said, error instanceof Error ? error.message : String(error), false);
    const sendAtOnce = this.switchOf("zc-auto-send", "Send at once", session?.auto_send === true, (on) =>
      call("session.auto_send", { target: id, on }).catch(failed),
    );
    const mayResolve = this.switchOf("zc-auto-resolve", "Agents may resolve", session?.auto_resolve === true, (on) =>
      call("session.auto_resolve", { target: id, on }).catch(failed),
    );
    this.root.replaceChildren(sendAtOnce, mayResolve);
    if (session?.auto_send !== true) {
      const send = button("Send", { class: "zc-send-all", title: "Hand your conversations to the agents now" }, "primary");
      send.addEventListener("click", () => {
        send.disabled = true;
        call("review.submit", { session: id })
          .then((answer) => showNote(said, `Sent; ${answer.open_comments} open`, true), failed)
          .finally(() => (send.disabled = false));
      });
      this.root.append(send);
    }
    this.root.append(said);
  }

  private switchOf(name: string, label: string, on: boolean, change: (on: boolean) => Promise<unknown>): HTMLElement {
    const box = toggle({ class: name, "aria-label": label });
    box.checked = on;
    box.addEventListener("change", () => {
      box.disabled = true;
      void change(box.checked).finally(() => (box.disabled = false));
    });
    return el("label", { class: "zc-switch" }, box, label);
  }
}
