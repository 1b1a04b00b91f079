// Dictation in a message box: a paste the server calls a speech-to-text transcript
// (`dictation.detect`) gets a "Clean up" offer; the cleaned text (`dictation.clean`)
// replaces the paste and "Undo" puts the paste back. When the message is sent and the
// human changed the cleaned text, `dictation.learn` learns word fixes from the change
// (not awaited). Under a message, each rule question learning raised asks whether to
// replace the heard words with the corrected ones in dictations, Yes or No
// (`dictation.decide`), and the fixes learned or declined are noted.
import { call } from "../api";
import { el } from "../dom";
import type { CleanAnswer, DetectAnswer } from "../generated/records";
import type { Thread } from "./threads";
export type { Replacement, RuleQuestion } from "../generated/records";

export interface DictationPlace {
  document?: string;
  conversation?: string;
}

export class DictationHelper {
  readonly bar = el("div", { class: "zc-dictation", hidden: "" });
  private dictated: string[] = [];
  private cleanedBody: string | null = null;

  constructor(
    private readonly field: HTMLTextAreaElement,
    private readonly place: () => DictationPlace,
  ) {
    field.addEventListener("paste", (event) => {
      const pasted = event.clipboardData?.getData("text/plain") ?? "";
      if ((event.clipboardData?.files.length ?? 0) > 0 || pasted.trim() === "") return;
      const start = field.selectionStart;
      // The paste lands after this handler; judge it once it stands in the field.
      setTimeout(() => void this.judge(pasted, start), 0);
    });
  }

  private async judge(pasted: string, start: number): Promise<void> {
    let answer: DetectAnswer;
    try {
      answer = await call("dictation.detect", { text: pasted });
    } catch {
      return;
    }
    if (!answer.dictation || this.field.value.slice(start, start + pasted.length) !== pasted) return;
    const clean = el("button", { type: "button", class: "ui-button zc-clean-up" }, "Clean up");
    clean.addEventListener("click", () => void this.clean(pasted, start, clean));
    this.show(clean);
  }

  private async clean(pasted: string, start: number, button: HTMLButtonElement): Promise<void> {
    if (this.field.value.slice(start, start + pasted.length) !== pasted) {
      this.hide();
      return;
    }
    button.disabled = true;
    const place = this.place();
    let answer: CleanAnswer;
    try {
      answer = await call("dictation.clean", {
        text: pasted,
        ...(place.document === undefined ? {} : { document: place.document }),
        ...(place.conversation === undefined ? {} : { conversation: place.conversation }),
        before: this.field.value.slice(0, start),
      });
    } catch (error) {
      this.show(el("span", { class: "zc-dictation-error", role: "alert" }, error instanceof Error ? error.message : String(error)));
      return;
    }
    if (this.field.value.slice(start, start + pasted.length) !== pasted) {
      this.hide();
      return;
    }
    this.field.setRangeText(answer.text, start, start + pasted.length, "end");
    this.field.dispatchEvent(new Event("input"));
    this.dictated.push(answer.text);
    this.cleanedBody = this.field.value;
    const undo = el("button", { type: "button", class: "ui-button zc-clean-undo" }, "Undo");
    undo.addEventListener("click", () => {
      if (this.field.value.slice(start, start + answer.text.length) === answer.text) {
        this.field.setRangeText(pasted, start, start + answer.text.length, "end");
        this.field.dispatchEvent(new Event("input"));
      }
      this.dictated.splice(this.dictated.indexOf(answer.text), 1);
      this.cleanedBody = this.dictated.length === 0 ? null : this.field.value;
      this.hide();
    });
    this.show(el("span", { class: "zc-cleaned" }, "Cleaned up. "), undo);
  }

  // After the message went out: learn from what the human changed in the cleaned text.
  sent(body: string, conversation: string, message: string): void {
    const cleaned = this.cleanedBody;
    const dictated = this.dictated;
    this.cleanedBody = null;
    this.dictated = [];
    this.hide();
    if (cleaned === null || cleaned.trim() === body.trim()) return;
    void call("dictation.learn", { cleaned: cleaned.trim(), sent: body.trim(), dictated, conversation, message }).catch(
      () => undefined,
    );
  }

  private show(...children: (Node | string)[]): void {
    this.bar.replaceChildren(...children);
    this.bar.hidden = false;
  }

  private hide(): void {
    this.bar.replaceChildren();
    this.bar.hidden = true;
  }
}

// Under a message: its rule questions with Yes and No, and the fixes noted.
export function ruleNotes(
  thread: Pick<Thread, "id" | "rule_questions" | "notices">,
  message: string,
  changed: () => void,
): HTMLElement | null {
  const questions = (thread.rule_questions ?? []).filter((q) => q.message === message);
  const notices = (thread.notices ?? []).filter(
    (n) => (n.kind === "learned" || n.kind === "not_learned") && n.message === message && (n.rules ?? []).length > 0,
  );
  if (questions.length === 0 && notices.length === 0) return null;
  const box = el("div", { class: "zc-rules" });
  for (const notice of notices) {
    const pairs = (notice.rules ?? []).map((rule) => `${rule.heard} → ${rule.correct}`).join(", ");
    const text = notice.kind === "learned" ? `Learned from your edit: ${pairs}` : `Not learned, kept as Do not replace: ${pairs}`;
    box.append(el("p", { class: "zc-rule-notice", "data-kind": notice.kind }, text));
  }
  for (const question of questions) {
    const decide = (take: boolean) => async (): Promise<void> => {
      await call("dictation.decide", { conversation: thread.id, message, heard: question.heard, correct: question.correct, take });
      changed();
    };
    const take = el("button", { type: "button", class: "ui-button zc-rule-take" }, "Yes");
    const never = el("button", { type: "button", class: "ui-button zc-rule-never" }, "No");
    take.addEventListener("click", () => void decide(true)().catch(() => undefined));
    never.addEventListener("click", () => void decide(false)().catch(() => undefined));
    box.append(
      el(
        "p",
        { class: "zc-rule-question", "data-heard": question.heard },
        `Replace “${question.heard}” with “${question.correct}” in dictations? `,
        take,
        " ",
        never,
      ),
    );
  }
  return box;
}
