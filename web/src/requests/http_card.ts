// The card of an `http` block or a shown `.http` file: its requests, each with Send,
// and Run all; the environment to send in (private variables named, never valued);
// per request the last five exchanges, newest first, agents' ones named by `by`, kept
// live through `http_progress` and `http_sent`; the book's cookies to delete.
import { call, type ParamsOf } from "../api";
import { on } from "../events";
import type { EventOf } from "../events";
import { el } from "../dom";
import { setPluginPartLabels } from "../plugins/plugin_block";
import { requestFields, withRequest } from "./request_edit";
import type { RequestFields } from "./request_edit";
import "./http_card.css";
import type { Cookie, Diagnostic, Exchange, HttpPlaceParams, PluginRender, Received } from "../generated/records";
export type { Exchange } from "../generated/records";

interface RequestLine {
  key: string;
  title: string;
  line: string;
}

interface Card {
  node: HTMLElement;
  place: HttpPlaceParams;
  name: string; // the exchanges' `place`
  source: string;
  requests: RequestLine[];
  exchanges: Map<string, Exchange[]>;
  env: string;
}

const kept = 5;
const cards = new Map<string, Card[]>(); // by "<document> <place>"
const methodLine = /^(GET|POST|PUT|PATCH|DELETE|HEAD|OPTIONS|TRACE|CONNECT)\s+\S/;

// The requests of a block as the server keys them: `# @name`, else their number.
export function requestsOf(source: string): RequestLine[] {
  const found: RequestLine[] = [];
  let title: string | undefined;
  let name: string | undefined;
  let taken = false;
  for (const raw of source.split("\n")) {
    const line = raw.replace(/\r$/, "");
    if (line.startsWith("###")) {
      title = line.slice(3).trim() || undefined;
      name = undefined;
      taken = false;
      continue;
    }
    const named = /^\s*(?:#|\/\/)\s*@name\s+(\S+)/.exec(line);
    if (named !== null) {
      name = named[1];
      const last = found[found.length - 1];
      if (taken && last !== undefined && name !== undefined) last.key = name;
      continue;
    }
    if (!taken && (methodLine.test(line) || /^https?:\/\//.test(line))) {
      const number = found.length + 1;
      found.push({ key: name ?? String(number), title: title ?? `Request ${number}`, line: line.trim() });
      taken = true;
    }
  }
  return found;
}

// The server's parts are the requests as the runner keys them ("req-" + key); the
// request line shown beside each comes from the text, for the eye only.
function requestsOfBlock(plugin: PluginRender): RequestLine[] {
  const parsed = requestsOf(plugin.source);
  if (plugin.parts === undefined) return parsed;
  return plugin.parts.map((part, index) => ({
    key: part.key.replace(/^req-/, ""),
    title: part.label,
    line: parsed[index]?.line ?? "",
  }));
}

// The server's findings on the requests: unknown methods, names given twice, variables
// nothing sets.
function findingsNode(diagnostics: Diagnostic[] | undefined): HTMLElement | undefined {
  if (diagnostics === undefined || diagnostics.length === 0) return undefined;
  return el(
    "ul",
    { class: "http-diagnostics" },
    ...diagnostics.map((d) =>
      el("li", { class: `http-diagnostic http-${d.severity}` }, `${d.line != null ? `line ${d.line}: ` : ""}${d.message}`),
    ),
  );
}

function placeName(place: HttpPlaceParams): string {
  if (place.file != null) return place.file;
  if (place.thread != null && place.message != null) {
    const name = `${place.thread}/${place.message}`;
    return place.block != null ? `${name}#${place.block}` : name;
  }
  return place.block != null ? `${place.page}#${place.block}` : place.page;
}

function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} kB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

function bodyNode(card: Card, exchange: Exchange, answer: Received): HTMLElement {
  const document = encodeURIComponent(card.place.document);
  const id = encodeURIComponent(exchange.id);
  const type = answer.headers.find((h) => h.name.toLowerCase() === "content-type")?.value.toLowerCase() ?? "";
  if (answer.streamed === true) {
    return el(type.startsWith("video/") ? "video" : "audio", {
      controls: "",
      class: "http-player",
      src: `/api/http-stream/${document}/${id}`,
    });
  }
  if (answer.apart === true && answer.base64 === true && type.startsWith("image/")) {
    return el("img", { class: "http-picture", src: `/api/http-body/${document}/${id}`, alt: exchange.title });
  }
  if (answer.base64 === true) return el("div", { class: "http-binary" }, `${sizeText(answer.size)} of ${type || "bytes"}`);
  let text = answer.body;
  try {
    if (type.includes("json")) text = JSON.stringify(JSON.parse(answer.body), null, 2);
  } catch {
    // shown as it came
  }
  return el("pre", { class: "http-body" }, text + (answer.apart === true ? "\n…" : ""));
}

function listNode(cls: string, label: string, items: string[] | undefined): HTMLElement | undefined {
  if (items === undefined || items.length === 0) return undefined;
  return el("div", { class: cls }, `${label}: `, items.join(", "));
}

function exchangeNode(card: Card, exchange: Exchange): HTMLElement {
  const node = el("div", { class: "http-exchange", "data-exchange": exchange.id });
  const head = el("div", { class: "http-status" });
  const answer = exchange.response;
  if (answer != null) {
    head.append(
      el("span", { class: `http-code http-code-${Math.floor(answer.status / 100)}` }, `${answer.status} ${answer.status_text}`),
      ` · ${answer.ms} ms · ${sizeText(answer.size)}`,
    );
    if (answer.truncated === true) head.append(" · truncated");
  } else {
    head.append(el("span", { class: "http-code http-code-x" }, "no response"));
  }
  if (exchange.by != null) head.append(el("span", { class: "http-by" }, ` sent by ${exchange.by}`));
  node.append(head);
  if (exchange.error != null) node.append(el("div", { class: "http-error" }, exchange.error));
  for (const part of [
    listNode("http-missing", "not set", exchange.missing),
    listNode("http-hops", "redirects", exchange.hops?.map((h) => `${h.status} → ${h.url}`)),
    listNode("http-script-errors", "script errors", exchange.script_errors),
    listNode("http-logs", "log", exchange.logs),
  ]) {
    if (part != null) node.append(part);
  }
  if (exchange.tests != null && exchange.tests.length > 0) {
    node.append(
      el(
        "ul",
        { class: "http-tests" },
        ...exchange.tests.map((t) =>
          el("li", { class: t.ok ? "http-test-ok" : "http-test-failed" }, `${t.ok ? "✓" : "✗"} ${t.name}${t.error != null ? `: ${t.error}` : ""}`),
        ),
      ),
    );
  }
  // Sent without the cookie jar: what the answers set was not kept for the next send.
  if (exchange.stored == null) {
    if (answer != null) node.append(el("div", { class: "http-cookies-off", role: "note" }, "Set-Cookie headers were not stored"));
  } else if (exchange.stored.length > 0) node.append(el("div", { class: "http-stored" }, `cookies: ${exchange.stored.join(", ")}`));
  if (answer != null) {
    const headers = el("details", { class: "http-headers" }, el("summary", {}, `${answer.headers.length} headers`));
    for (const h of answer.headers) headers.append(el("div", {}, `${h.name}: ${h.value}`));
    node.append(headers, bodyNode(card, exchange, answer));
  }
  return node;
}

function drawExchanges(card: Card, key: string): void {
  const row = card.node.querySelector<HTMLElement>(`[data-request="${CSS.escape(key)}"] .http-exchanges`);
  if (row === null) return;
  row.replaceChildren(...(card.exchanges.get(key) ?? []).map((exchange) => exchangeNode(card, exchange)));
}

function addExchange(card: Card, exchange: Exchange): void {
  const list = card.exchanges.get(exchange.request) ?? [];
  if (list.some((known) => known.id === exchange.id)) return;
  list.unshift(exchange);
  card.exchanges.set(exchange.request, list.slice(0, kept));
  drawExchanges(card, exchange.request);
}

async function send(card: Card, key: string): Promise<Exchange | undefined> {
  const row = card.node.querySelector<HTMLElement>(`[data-request="${CSS.escape(key)}"]`);
  const status = row?.querySelector<HTMLElement>(".http-progress");
  if (status) status.textContent = "sending…";
  try {
    const params: ParamsOf<"http.send"> = { ...card.place, source: card.source, request: key };
    if (card.env !== "") params["env"] = card.env;
    const exchange = await call("http.send", params);
    addExchange(card, exchange);
    if (status) status.textContent = "";
    void refreshCookies(card);
    void refreshGlobals(card);
    return exchange;
  } catch (error) {
    if (status) status.textContent = (error as Error).message;
    return undefined;
  }
}

function failed(exchange: Exchange): boolean {
  if ((exchange.script_errors?.length ?? 0) > 0) return true;
  const tests = exchange.tests ?? [];
  if (tests.length > 0) return tests.some((t) => !t.ok);
  return exchange.response == null || exchange.response.status > 399;
}

async function runAll(card: Card): Promise<void> {
  for (const request of card.requests) {
    const exchange = await send(card, request.key);
    if (exchange === undefined || failed(exchange)) return;
  }
}

async function refreshCookies(card: Card): Promise<void> {
  const list = card.node.querySelector<HTMLElement>(".http-jar");
  if (list === null) return;
  const cookies = await call("http.cookies", { ...card.place }).catch((): Cookie[] => []);
  list.replaceChildren(
    ...cookies.map((cookie) => {
      const key = `${cookie.domain}|${cookie.path}|${cookie.name}`;
      const remove = el("button", { class: "ui-button http-cookie-delete", title: "delete" }, "×");
      remove.addEventListener("click", () => {
        void call("http.cookies_delete", { document: card.place.document, key }).then(() => refreshCookies(card));
      });
      return el("li", { class: "http-cookie" }, `${cookie.name}=${cookie.value} (${cookie.domain}${cookie.path}) `, remove);
    }),
  );
}

async function refreshGlobals(card: Card): Promise<void> {
  const list = card.node.querySelector<HTMLElement>(".http-globals-list");
  if (list === null) return;
  const globals = await call("http.globals", { ...card.place }).catch((): Record<string, string> => ({}));
  const change = (name: string, value: string | undefined): void => {
    const params: ParamsOf<"http.global_set"> = { document: card.place.document, name };
    if (value !== undefined) params["value"] = value;
    void call("http.global_set", params).then(() => refreshGlobals(card));
  };
  list.replaceChildren(
    ...Object.entries(globals).map(([name, value]) => {
      const edit = el("button", { class: "ui-button http-global-edit", title: "set" }, "✎");
      edit.addEventListener("click", () => {
        const next = window.prompt(name, value);
        if (next !== null) change(name, next);
      });
      const remove = el("button", { class: "ui-button http-global-delete", title: "delete" }, "×");
      remove.addEventListener("click", () => change(name, undefined));
      return el("li", { class: "http-global", "data-global": name }, `${name} = ${value} `, edit, remove);
    }),
  );
}

async function loadEnvironments(card: Card, picker: HTMLSelectElement, hint: HTMLElement): Promise<void> {
  const listing = await call("http.env", { ...card.place }).catch(() => undefined);
  if (listing === undefined) return;
  for (const name of listing.names) picker.append(el("option", { value: name }, name));
  const show = (): void => {
    const names = [...(listing.private["$shared"] ?? []), ...(listing.private[card.env] ?? [])];
    hint.textContent = names.length > 0 ? `private: ${names.join(", ")}` : "";
  };
  picker.addEventListener("change", () => {
    card.env = picker.value;
    show();
  });
  show();
}

// The card's text written where it comes from: a `.http` file of the book through
// `http.write`, a block of a page through `block.update`, each merged with what changed
// on disk since the card was drawn. Requests in a message are edited in the message.
function editable(place: HttpPlaceParams): boolean {
  return place.file != null || (place.block != null && place.thread == null);
}

async function writeSource(card: Card, source: string): Promise<string> {
  const place = card.place;
  if (place.file != null) {
    return (await call("http.write", { document: place.document, file: place.file, base: card.source, source })).source;
  }
  const params = { document: place.document, page: place.page, block: place.block ?? "", base: card.source, source };
  return (await call("block.update", params)).source;
}

// The forms open on the cards, with what the human typed, by "<document> <place> <request>":
// a card drawn again (its page changed on disk) opens them again as they were.
const openForms = new Map<string, RequestFields>();
// How to close the form shown for each key: a card drawn again while a save was on its
// way (the save's own change is heard before its answer) shows a form of its own, which
// the answer closes too.
const shownForms = new Map<string, () => void>();

function formKey(card: Card, request: string): string {
  return `${card.place.document} ${card.name} ${request}`;
}

function fieldsForm(fields: RequestFields): { node: HTMLElement; read(): RequestFields } {
  const methods = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"];
  if (!methods.includes(fields.method)) methods.push(fields.method);
  const method = el("select", { class: "ui-select http-edit-method", "aria-label": "Method" }, ...methods.map((name) => el("option", { value: name }, name)));
  method.value = fields.method;
  const url = el("input", { type: "text", class: "ui-field http-edit-url", "aria-label": "URL", spellcheck: "false" });
  url.value = fields.url;
  const headers = el("textarea", { class: "ui-field http-edit-headers", "aria-label": "Headers, one Name: value a line", rows: "3", spellcheck: "false" });
  headers.value = fields.headers;
  const body = el("textarea", { class: "ui-field http-edit-body", "aria-label": "Body", rows: "4", spellcheck: "false" });
  body.value = fields.body;
  const node = el(
    "div",
    { class: "http-edit-fields" },
    el("div", { class: "http-edit-line" }, method, url),
    el("label", { class: "http-edit-label" }, "Headers", headers),
    el("label", { class: "http-edit-label" }, "Body", body),
  );
  return { node, read: () => ({ ...fields, method: method.value, url: url.value, headers: headers.value, body: body.value }) };
}

function openEditor(card: Card, index: number, row: HTMLElement, typed?: RequestFields): void {
  if (row.querySelector(".http-edit") !== null) return;
  const fields = typed ?? requestFields(card.source, index);
  if (fields === undefined) return;
  const form = fieldsForm(fields);
  const kept = formKey(card, row.dataset["request"] ?? "");
  openForms.set(kept, fields);
  form.node.addEventListener("input", () => openForms.set(kept, form.read()));
  const save = el("button", { type: "button", class: "ui-button ui-primary http-edit-save" }, "Save");
  const cancel = el("button", { type: "button", class: "ui-button http-edit-cancel" }, "Cancel");
  const status = el("span", { class: "http-edit-status", role: "status" });
  const editor = el("div", { class: "http-edit" }, form.node, el("div", { class: "http-edit-actions" }, save, cancel, status));
  const done = (): void => {
    openForms.delete(kept);
    if (shownForms.get(kept) === done) shownForms.delete(kept);
    editor.remove();
  };
  shownForms.set(kept, done);
  cancel.addEventListener("click", done);
  save.addEventListener("click", () => {
    const source = withRequest(card.source, index, form.read());
    if (source === card.source) {
      done();
      return;
    }
    save.disabled = true;
    status.textContent = "Saving…";
    writeSource(card, source).then(
      (written) => {
        card.source = written;
        const line = requestFields(written, index);
        const shown = row.querySelector(".http-request-head code");
        if (line !== undefined && shown !== null) shown.textContent = `${line.method} ${line.url}`;
        const drawnAgain = shownForms.get(kept);
        done();
        if (drawnAgain !== undefined && drawnAgain !== done) drawnAgain();
      },
      (error: unknown) => {
        save.disabled = false;
        status.dataset["state"] = "failed";
        status.textContent = error instanceof Error ? error.message : String(error);
      },
    );
  });
  row.querySelector(".http-request-head")?.after(editor);
  if (typed === undefined) form.node.querySelector<HTMLElement>(".http-edit-url")?.focus();
}

function requestRow(card: Card, request: RequestLine, index: number): HTMLElement {
  const button = el("button", { class: "ui-button http-send" }, "Send");
  button.addEventListener("click", () => void send(card, request.key));
  // A request is a part of the block a conversation can name.
  const part = `req-${request.key}`;
  const comment = el("button", { type: "button", class: "ui-button ui-quiet http-comment", "aria-label": `Comment on ${request.title}` }, "Comment");
  comment.addEventListener("click", () =>
    card.node.dispatchEvent(new CustomEvent("zenip-plugin-comment", { bubbles: true, detail: { block: card.place.block, part } })),
  );
  const head = el("div", { class: "http-request-head" }, el("span", { class: "http-title" }, request.title), el("code", {}, request.line));
  const row = el(
    "div",
    { class: "http-request", "data-request": request.key, "data-zenip-part": part, id: part },
    head,
    el("div", { class: "http-progress" }),
    el("div", { class: "http-exchanges" }),
  );
  if (editable(card.place)) {
    const edit = el("button", { type: "button", class: "ui-button ui-quiet http-edit-open" }, "Edit");
    edit.addEventListener("click", () => openEditor(card, index, row));
    head.append(edit);
    const typed = openForms.get(formKey(card, request.key));
    if (typed !== undefined) openEditor(card, index, row, typed);
  }
  // Requests in a message are the message's to talk about; a page's are parts of its block.
  if (card.place.thread == null) head.append(comment);
  head.append(button);
  return row;
}

// Draws the card into `node` and asks for the kept exchanges, the jar and the environments.
export function httpCardNode(node: HTMLElement, plugin: PluginRender, place: HttpPlaceParams): void {
  node.classList.add("http-card");
  if (plugin.error != null) {
    node.replaceChildren(el("div", { class: "http-error" }, plugin.error));
    return;
  }
  const data = plugin.data as { file?: string } | null | undefined;
  if (typeof data?.file === "string") {
    place = { document: place.document, page: place.page, file: data.file };
  }
  const card: Card = {
    node,
    place,
    name: placeName(place),
    source: plugin.source,
    requests: requestsOfBlock(plugin),
    exchanges: new Map(),
    env: "",
  };
  setPluginPartLabels(node, card.requests.map((request) => ({ key: `req-${request.key}`, label: request.title })));
  const key = `${place.document} ${card.name}`;
  cards.set(key, [...(cards.get(key) ?? []).filter((c) => c.node.isConnected), card]);
  const picker = el("select", { class: "ui-select http-env" }, el("option", { value: "" }, "no environment"));
  const hint = el("span", { class: "http-private" });
  const run = el("button", { class: "ui-button http-run-all" }, "Run all");
  run.addEventListener("click", () => void runAll(card));
  const findings = findingsNode(plugin.diagnostics);
  node.replaceChildren(
    el("div", { class: "http-card-head" }, picker, hint, run),
    ...(findings !== undefined ? [findings] : []),
    ...card.requests.map((request, index) => requestRow(card, request, index)),
    el("details", { class: "http-cookie-jar" }, el("summary", {}, "cookies"), el("ul", { class: "http-jar" })),
    el("details", { class: "http-globals" }, el("summary", {}, "globals"), el("ul", { class: "http-globals-list" })),
  );
  void refreshGlobals(card);
  void loadEnvironments(card, picker, hint);
  void refreshCookies(card);
  void call("http.history", { ...place }).then((history) => {
    for (const [request, list] of Object.entries(history)) {
      card.exchanges.set(request, list.slice(0, kept));
      drawExchanges(card, request);
    }
  });
}

// `http_progress` and `http_sent` for the cards on show.
function httpEvent(event: EventOf<"http_sent" | "http_progress">): void {
  const document = event.document_id ?? "";
  if (event.kind === "http_sent") {
    const exchange = event.exchange;
    for (const card of cards.get(`${document} ${exchange.place}`) ?? []) addExchange(card, exchange);
    return;
  }
  const { place, request, progress } = event;
  for (const card of cards.get(`${document} ${place}`) ?? []) {
    const row = card.node.querySelector<HTMLElement>(`[data-request="${CSS.escape(request)}"] .http-progress`);
    if (row === null) continue;
    row.textContent = `${progress.status} · ${sizeText(progress.received)}${progress.total != null ? ` of ${sizeText(progress.total)}` : ""}`;
  }
}
on(["http_sent", "http_progress"], httpEvent);
