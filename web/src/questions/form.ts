// A questions block as a form: each question with its header, context and options
// (radio buttons, check boxes when several may be picked), the recommended option
// marked, an "Other" field and a note. An answered block shows its answers and when
// they were given; a closed one is greyed with its reason. The form does not know
// where the block lives: the caller sends, drafts and sets aside.
import "./questions.css";
import { el } from "../dom";
import { localTime } from "../dates";
import type { Answer, BlockQuestion, QuestionsBlockData } from "../generated/records";
export type { Answer } from "../generated/records";

// The block as the server reads it, with the findings a page's block carries and the
// body between its fences once read from a message.
export type QuestionsBlock = QuestionsBlockData & {
  diagnostics?: { message: string; line?: number }[];
  source?: string;
};

export interface FormActions {
  send(answers: Record<string, Answer>): Promise<void>;
  setAside(): Promise<void>;
  // Called while the human fills the form in; absent where drafts are not kept.
  draft?(answers: Record<string, Answer>): void;
}

// The stale-block message of both writers: the page or message must be read again.
export function isStale(message: string): boolean {
  return message.includes("changed the questions") || message.includes("is not where the page says");
}

function answerText(question: BlockQuestion): string {
  const answer = question.answer;
  if (answer.dismissed === true) return "set aside";
  const parts = [...(answer.choice ?? [])];
  if (answer.other != null) parts.push(answer.other);
  const text = parts.length === 0 ? "not answered" : parts.join(", ");
  return answer.note == null ? text : `${text} (${answer.note})`;
}

const timeText = localTime;

class QuestionFields {
  readonly root: HTMLElement;
  private readonly inputs: HTMLInputElement[] = [];
  private readonly other = el("input", { type: "text", class: "ui-field zq-other", placeholder: "Other" });
  private readonly note = el("input", { type: "text", class: "ui-field zq-note", placeholder: "Note" });

  constructor(
    private readonly question: BlockQuestion,
    name: string,
    start: Answer | undefined,
    changed: () => void,
  ) {
    const options = question.options.map((option) => {
      const input = el("input", { class: "ui-check", type: question.multi ? "checkbox" : "radio", name, value: option.label });
      input.checked = start?.choice?.includes(option.label) ?? false;
      input.addEventListener("change", changed);
      this.inputs.push(input);
      return el(
        "label",
        { class: option.recommended ? "zq-option zq-recommended" : "zq-option" },
        input,
        " ",
        option.label,
        option.recommended ? el("span", { class: "zq-badge" }, "recommended") : null,
        option.description === "" ? null : el("span", { class: "zq-description" }, option.description),
      );
    });
    this.other.value = start?.other ?? "";
    this.note.value = start?.note ?? "";
    this.other.addEventListener("input", changed);
    this.note.addEventListener("input", changed);
    this.root = el(
      "fieldset",
      { class: "zq-question", "data-question": question.id },
      el("legend", {}, question.header === "" ? question.question : question.header),
      question.header === "" ? null : el("p", { class: "zq-text" }, question.question),
      question.context === "" ? null : el("p", { class: "zq-context" }, question.context),
      ...options,
      this.other,
      this.note,
    );
  }

  answer(): Answer {
    const answer: Answer = { choice: this.inputs.filter((input) => input.checked).map((input) => input.value) };
    if (this.other.value.trim() !== "") answer.other = this.other.value;
    if (this.note.value.trim() !== "") answer.note = this.note.value;
    return answer;
  }

  get id(): string {
    return this.question.id;
  }
}

let formCount = 0;

export function questionsForm(block: QuestionsBlock, actions: FormActions): HTMLElement {
  const root = el("div", { class: "zq-block", "data-questions": block.id ?? "" });
  const problems = block.diagnostics ?? [];
  if (problems.length > 0 && block.questions.length === 0) {
    root.classList.add("zq-broken");
    root.append(el("p", { class: "zq-problem" }, `The questions do not read: ${problems[0]?.message ?? ""}`));
    return root;
  }
  if (block.closed != null) {
    root.classList.add("zq-closed");
    root.append(
      el("p", { class: "zq-state" }, `Closed ${timeText(block.closed)}`, block.closed_reason == null ? "" : `: ${block.closed_reason}`),
    );
  }
  if (block.answered != null) {
    root.classList.add("zq-answered");
    root.append(
      el("p", { class: "zq-state" }, `Answered ${timeText(block.answered)}`),
      el(
        "dl",
        { class: "zq-answers" },
        ...block.questions.flatMap((question) => [
          el("dt", {}, question.header === "" ? question.question : question.header),
          el("dd", { "data-question": question.id }, answerText(question)),
        ]),
      ),
    );
    return root;
  }
  const name = `zq-${++formCount}`;
  const status = el("p", { class: "zq-status", role: "status" });
  let fields: QuestionFields[] = [];
  const answers = (): Record<string, Answer> => Object.fromEntries(fields.map((field) => [field.id, field.answer()]));
  const changed = (): void => actions.draft?.(answers());
  fields = block.questions.map(
    (question, at) => new QuestionFields(question, `${name}-${at}`, block.draft?.[question.id], changed),
  );
  const send = el("button", { type: "button", class: "ui-button ui-primary zq-send" }, "Send answers");
  const aside = el("button", { type: "button", class: "ui-button ui-quiet zq-aside" }, "Set aside");
  const run = (button: HTMLButtonElement, act: () => Promise<void>): void => {
    button.disabled = true;
    status.textContent = "";
    act().then(
      () => (button.disabled = false),
      (error: unknown) => {
        button.disabled = false;
        const message = error instanceof Error ? error.message : String(error);
        status.textContent = isStale(message) ? "The questions changed since you opened them; reading them again…" : message;
        root.dataset["failed"] = isStale(message) ? "stale" : "error";
      },
    );
  };
  send.addEventListener("click", () => run(send, () => actions.send(answers())));
  aside.addEventListener("click", () => run(aside, () => actions.setAside()));
  root.append(...fields.map((field) => field.root), el("div", { class: "zq-actions" }, send, aside), status);
  return root;
}
