// "Start an agent". While the session has a lead: a Claude Code or OpenCode agent
// beside it, in a new herdr tab, as its delegate (`agent.start`); the products come
// from `agent.products` ("loading" until the catalog is gathered) and full access is
// left to the zenip app. While it has none: the session's first agent, started in the
// project of the document on screen (`document.start_agent`), which attaches itself.
// A first message opens a new conversation for the agent, about the document on screen
// or, where none is (the session's page), the session's first document; an agent that
// is there at once is given it as its thread (`agent.assign`). A session without a
// document has nowhere to hold the message: the form says so and starts nothing.
import { call, MethodError, type ParamsOf } from "../api";
import { button, textArea } from "../controls";
import { el } from "../dom";
import type { GuideStart, Product, ProductOption as Option } from "../generated/records";

// The session and document the form starts an agent for, as the panel knows them.
export interface StartTarget {
  session: string | undefined;
  document: string | undefined;
  // The session's first document, which holds a first message where none is on screen.
  sessionDocument: string | undefined;
  first: boolean; // the session has no lead yet
}

// Said instead of starting, when a first message was typed and no document can hold it.
export const nowhereForMessage = "This session has no document to hold the first message: open one, or start without a message.";

// The agent tools a first agent can be: those the server starts for a document.
const firstKinds: Product[] = [
  { id: "claude", label: "Claude Code", models: [], efforts: [], permissions: [] },
  { id: "opencode", label: "opencode", models: [], efforts: [], permissions: [] },
  { id: "codex", label: "Codex", models: [], efforts: [], permissions: [] },
];

function choices(setting: string, options: Option[]): HTMLLabelElement {
  const select = el("select", { class: "ui-select agent-start-choice", "data-setting": setting, "aria-label": setting });
  select.append(el("option", { value: "" }, "default"));
  for (const option of options) {
    const node = el("option", { value: option.id }, option.label);
    if (setting === "permission" && option.id === "full") {
      node.disabled = true;
      node.title = "Only the zenip app gives an agent full access.";
    }
    select.append(node);
  }
  return el("label", { class: "agent-setting" }, setting, select);
}

function failure(error: unknown): string {
  return error instanceof MethodError ? error.message : String(error);
}

function startedText(label: string, started: GuideStart): string {
  if (started.place === "herdr") return `${label} started in herdr pane ${started.pane ?? ""}`.trimEnd();
  return `${label} started in a terminal window: ${started.herdr ?? "herdr is not there"}`;
}

// A new conversation about the document with the human's first message for the agent.
async function openThread(document: string, body: string, to: string[]): Promise<string> {
  const thread = await call("comment.add", { document, body, author: "user", to });
  return thread.id;
}

export interface StartForm {
  box: HTMLElement;
  open(): void;
}

export function drawStartForm(where: () => StartTarget): StartForm {
  const form = el("form", { class: "agent-start", hidden: "" });
  const open = button("Start an agent", { class: "agent-start-open" });
  const status = el("p", { class: "agent-start-status", role: "status" });
  const box = el("div", { class: "agent-start-box" }, open, form, status);
  let products: Product[] = [];
  let first = false;

  const drawProduct = (product: Product | undefined): void => {
    const picker = el("select", { class: "ui-select agent-start-product", "aria-label": "product" });
    for (const each of products) picker.append(el("option", { value: each.id }, each.label));
    if (product !== undefined) picker.value = product.id;
    picker.addEventListener("change", () => drawProduct(products.find((each) => each.id === picker.value)));
    const fields = product === undefined || first ? [] : [
      choices("model", product.models),
      choices("effort", product.efforts),
      ...(product.permissions.length > 0 ? [choices("permission", product.permissions)] : []),
    ];
    const message = textArea({
      class: "agent-start-message",
      rows: "2",
      placeholder: "First message (opens a new conversation)",
      "aria-label": "First message",
    });
    form.replaceChildren(picker, ...fields, message, el("button", { type: "submit", class: "ui-button ui-primary agent-start-go" }, "Start"));
  };

  const load = async (): Promise<void> => {
    first = where().first;
    form.dataset["first"] = String(first);
    if (first) {
      products = firstKinds;
      status.textContent = "";
    } else {
      status.textContent = "loading";
      let answer = await call("agent.products", {});
      if (!answer.ready) answer = await call("agent.products", { wait: true });
      products = answer.products;
      status.textContent = products.length === 0 ? "No agent tool zenip can start is installed here." : "";
    }
    drawProduct(products[0]);
    form.hidden = products.length === 0;
    // The form comes at the end of the Agents box, which may stand lower than the
    // window shows: it is brought into view, its first field taking the keyboard; with
    // no tool to offer, the answer that says so is, where the human looks.
    if (form.hidden) {
      status.scrollIntoView({ block: "nearest" });
      return;
    }
    form.scrollIntoView({ block: "nearest" });
    form.querySelector<HTMLElement>("select, textarea")?.focus({ preventScroll: true });
  };

  const startFirst = async (document: string, kind: string, message: string): Promise<string> => {
    const label = products.find((each) => each.id === kind)?.label ?? kind;
    const started = await call("document.start_agent", { document, agent: kind });
    if (message === "") return startedText(label, started);
    const thread = await openThread(document, message, []);
    return `${startedText(label, started)}; it reads ${thread} first`;
  };

  const startBeside = async (place: StartTarget, params: ParamsOf<"agent.start">, message: string): Promise<string> => {
    const document = place.document ?? place.sessionDocument;
    const answer = await call("agent.start", params);
    if (message === "" || document === undefined) return `${answer.name} started`;
    const thread = await openThread(document, message, [answer.name]);
    await call("agent.assign", { session: params.session, name: answer.name, thread });
    return `${answer.name} started, working on ${thread}`;
  };

  const opened = (): void => {
    void load().catch((error: unknown) => {
      status.textContent = failure(error);
      status.scrollIntoView({ block: "nearest" });
    });
  };
  open.addEventListener("click", opened);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const place = where();
    const product = form.querySelector<HTMLSelectElement>(".agent-start-product")?.value;
    const message = form.querySelector<HTMLTextAreaElement>(".agent-start-message")?.value.trim() ?? "";
    if (place.session === undefined || product === undefined) return;
    if (message !== "" && place.document === undefined && place.sessionDocument === undefined) {
      status.textContent = nowhereForMessage;
      return;
    }
    const params: ParamsOf<"agent.start"> = { session: place.session, product };
    for (const select of form.querySelectorAll<HTMLSelectElement>(".agent-start-choice")) {
      const setting = select.dataset["setting"];
      if ((setting === "model" || setting === "effort" || setting === "permission") && select.value !== "") params[setting] = select.value;
    }
    status.textContent = "starting…";
    const starting =
      first && place.document !== undefined
        ? startFirst(place.document, product, message)
        : startBeside(place, params, message);
    starting.then(
      (said) => {
        status.textContent = said;
        form.hidden = true;
      },
      (error: unknown) => (status.textContent = failure(error)),
    );
  });
  return { box, open: opened };
}
