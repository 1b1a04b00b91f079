// Settings › Dictation beyond its settings: the rule book (each learned or hand-written
// word fix, with × to delete it) and an open book's dictionary (its terms, marked when
// the human added them, with add, rename and delete). And, for an installation from
// before these settings, the transition offers: what it used the old way, and a way
// to keep each feature and to finish.
import { call } from "../api";
import { el } from "../dom";
import type { DictionaryAnswer, DictionaryTerm, Kind, LearnedRule, TransitionStatus } from "../generated/records";

const kindLabels: Record<Kind, string> = {
  exact: "Always",
  ambiguous: "Where meant",
  regex: "Pattern",
  never: "Do not replace",
};

function failure(error: unknown): HTMLElement {
  return el("p", { class: "settings-error", role: "alert" }, error instanceof Error ? error.message : String(error));
}

function ruleList(rules: LearnedRule[], redraw: (rules: LearnedRule[]) => void): HTMLElement {
  if (rules.length === 0) return el("p", { class: "dictation-empty" }, "No rules yet.");
  return el(
    "ul",
    { class: "dictation-rules" },
    ...rules.map((rule) => {
      const remove = el("button", { type: "button", class: "ui-button dictation-rule-delete", "aria-label": `Delete ${rule.heard} → ${rule.correct}` }, "×");
      remove.addEventListener("click", () => {
        remove.disabled = true;
        call("dictation.rules.delete", { ...rule }).then(
          (answer) => redraw(answer.rules),
          () => (remove.disabled = false),
        );
      });
      return el(
        "li",
        { class: "dictation-rule", "data-kind": rule.kind },
        el("span", { class: "dictation-heard" }, rule.heard),
        " → ",
        el("span", { class: "dictation-correct" }, rule.correct),
        " ",
        el("span", { class: "dictation-kind" }, kindLabels[rule.kind]),
        " ",
        remove,
      );
    }),
  );
}

export function drawRuleBook(): HTMLElement {
  const box = el("section", { class: "dictation-rule-book" }, el("h2", { class: "settings-group" }, "Rule book"));
  const list = el("div", {});
  const redraw = (rules: LearnedRule[]): void => {
    list.replaceChildren(ruleList(rules, redraw));
  };
  call("dictation.rules").then(
    (answer) => redraw(answer.rules),
    (error: unknown) => list.replaceChildren(failure(error)),
  );
  box.append(list);
  return box;
}

function termRow(document: string, term: DictionaryTerm, show: (answer: DictionaryAnswer) => void): HTMLElement {
  const change = (method: "dictionary.edit" | "dictionary.delete", params: { term?: string; from?: string; to?: string }, status: HTMLElement): void => {
    call(method, { document, ...params }).then(show, (error: unknown) => status.replaceChildren(failure(error)));
  };
  const status = el("span", {});
  const rename = el("button", { type: "button", class: "ui-button dictionary-rename" }, "Rename");
  const remove = el("button", { type: "button", class: "ui-button dictionary-delete", "aria-label": `Delete ${term.term}` }, "×");
  const row = el(
    "li",
    { class: "dictionary-term", "data-term": term.term },
    el("span", { class: "dictionary-word" }, term.term),
    term.added ? el("span", { class: "dictionary-added" }, " added") : null,
    " ",
    rename,
    " ",
    remove,
    status,
  );
  remove.addEventListener("click", () => change("dictionary.delete", { term: term.term }, status));
  rename.addEventListener("click", () => {
    const field = el("input", { type: "text", class: "ui-field dictionary-rename-field", value: term.term, "aria-label": `New spelling of ${term.term}` });
    const save = el("button", { type: "button", class: "ui-button dictionary-rename-save" }, "Save");
    save.addEventListener("click", () => change("dictionary.edit", { from: term.term, to: field.value }, status));
    row.replaceChildren(field, " ", save, status);
    field.focus();
  });
  return row;
}

function drawTerms(document: string, box: HTMLElement): void {
  const show = (answer: DictionaryAnswer): void => {
    const status = el("span", {});
    const field = el("input", { type: "text", class: "ui-field dictionary-add-field", "aria-label": "A new term" });
    const add = el("button", { type: "button", class: "ui-button dictionary-add" }, "Add");
    add.addEventListener("click", () => {
      call("dictionary.add", { document, term: field.value }).then(show, (error: unknown) => status.replaceChildren(failure(error)));
    });
    box.replaceChildren(
      el("p", { class: "dictionary-file" }, `${answer.book}: ${answer.file}`),
      el("ul", { class: "dictionary-terms" }, ...answer.terms.map((term) => termRow(document, term, show))),
      el("p", {}, field, " ", add, " ", status),
    );
  };
  call("dictionary.list", { document }).then(show, (error: unknown) => box.replaceChildren(failure(error)));
}

export function drawDictionary(): HTMLElement {
  const box = el("section", { class: "dictation-dictionary" }, el("h2", { class: "settings-group" }, "Dictionary"));
  const terms = el("div", {});
  call("document.list").then(
    (documents) => {
      const books = documents.filter((document) => document.format === "book");
      const first = books[0];
      if (first === undefined) {
        terms.replaceChildren(el("p", { class: "dictation-empty" }, "Open a book to see its dictionary."));
        return;
      }
      const picker = el("select", { class: "ui-select dictionary-book", "aria-label": "Book" }, ...books.map((book) => el("option", { value: book.id }, book.title)));
      picker.addEventListener("change", () => drawTerms(picker.value, terms));
      box.insertBefore(picker, terms);
      drawTerms(first.id, terms);
    },
    (error: unknown) => terms.replaceChildren(failure(error)),
  );
  box.append(terms);
  return box;
}

// The offers of a pending transition, above the tabs; none when it is over. With
// nothing to offer the transition is finished at once.
export async function drawTransitionOffers(): Promise<HTMLElement | null> {
  let status: TransitionStatus;
  try {
    status = await call("transition.status");
  } catch {
    return null;
  }
  if (!status.pending) return null;
  if (status.entries.length === 0) {
    await call("transition.finish").catch(() => undefined);
    return null;
  }
  const box = el("section", { class: "settings-transition" }, el("h2", {}, "This installation used these features before the settings existed"));
  const list = el("ul", { class: "transition-offers" });
  for (const offer of status.entries) {
    const keep = el("button", { type: "button", class: "ui-button transition-keep" }, "Keep it");
    const note = el("span", {});
    keep.addEventListener("click", () => {
      keep.disabled = true;
      const after = offer.after ?? [];
      void (async () => {
        for (const [key, value] of after) await call("settings.set", { key, value });
        note.textContent = after.length === 0 ? " Set it up under Integrations." : " Kept.";
      })().catch((error: unknown) => {
        keep.disabled = false;
        note.replaceChildren(failure(error));
      });
    });
    const open = el("a", { class: "transition-area", href: "/settings/integrations" }, "Integrations");
    list.append(el("li", { "data-offer": offer.id }, offer.label, " ", keep, " ", open, note));
  }
  const finish = el("button", { type: "button", class: "ui-button transition-finish" }, "Done");
  finish.addEventListener("click", () => {
    call("transition.finish").then(() => box.remove(), (error: unknown) => box.append(failure(error)));
  });
  box.append(list, finish);
  return box;
}
