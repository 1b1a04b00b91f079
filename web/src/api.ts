// The server's methods as the pages call them: one POST to /api/rpc per call, answered
// with either `result` or `error` ({code, message}), each typed by the records the
// server's catalogue names for it.
import { appKey, forgetAppKey } from "./app_bridge";
import { onEvery } from "./events";
import type { EventKind, ServerEvent } from "./events";
import { isOneOf, questionsEventKinds } from "./event_kinds";
import type { DocumentView, KnownEntry, Methods, PageView, SessionResult } from "./generated/records";
// The records the pages read as the server writes them.
export type { ArchivedFolder, BrowseEntry, Checklist, FolderFacts, GlossaryTerm, PageFacts, PluginPart, PropertyDeclaration, Reading, TaskCount, TaskItem, TocEntry } from "./generated/records";

export class MethodError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

// Inside the desktop app every call carries the server's app key, which the server
// asks of the methods only the human may call; a key from before a restart is fetched
// again once.
const staleKey = "the zenip app's key is out of date, the server restarted";

// A method's parameters and answer are the records the server's catalogue names for it
// (generated/records.ts, made by the build from the records themselves), so a call
// with a field its record lacks, or of another type, does not compile.
export type MethodName = keyof Methods;
export type ParamsOf<M extends MethodName> = Methods[M]["params"];
export type ResultOf<M extends MethodName> = Methods[M]["result"];

// Questions that change nothing, asked by several parts of the pages at once as a page
// starts (the session by the agents' panel, the permissions and the unread dot; the
// server's status; a book's open questions by its page list and the waiting list): a
// call of the same text while one is on its way shares its answer, so each is asked
// once. Only until an event is heard that may change that answer: an answer asked for
// before it may miss it. Other events leave it shared: the server says something of its
// own every little while (the statuses of the conversations as they age, a page of
// another book), and on a slow machine one came while a page started, so that every
// part that asked after it asked again what was still on its way.
const askedOnce = new Set<MethodName>(["session.get", "status", "questions.open"]);
const onTheirWay = new Map<string, { answer: Promise<unknown>; changedBy: (event: ServerEvent) => boolean }>();
let onTheirWayFollowed = false;

// What the server broadcasts about what is under way, never about a record a question
// of the pages reads: the progress of runs and requests, an agent's live word.
const passingKinds = new Set<EventKind>(["listeners_changed", "agent_status", "progress_updated", "http_sent", "http_progress"]);

// Whether `event` may change the answer to `document.get` of `document`: an event of that
// document, or of none in particular.
function changesDocument(event: ServerEvent, document: string): boolean {
  if (passingKinds.has(event.kind)) return false;
  return event.document_id == null || event.document_id === document;
}

// Whether `event` may change the answer of the call `method` with `params`.
function changesAnswer(method: MethodName, params: Record<string, unknown>, event: ServerEvent): boolean {
  switch (method) {
    case "status":
      // What the pages read of it are the server's facts (its storage, whether it asks
      // for the app's key), which no event tells of, and the listeners' count; its other
      // counts and its cursor they follow by the events themselves.
      return event.kind === "listeners_changed" || event.kind === "settings_changed";
    case "questions.open":
      // The kinds the waiting list asks again on (event_kinds.ts), of that document.
      return isOneOf(event, questionsEventKinds) && (typeof params["document"] !== "string" || changesDocument(event, params["document"]));
    case "session.get":
      if (passingKinds.has(event.kind)) return false;
      return event.session_id == null || event.session_id === params["target"];
    default:
      return true;
  }
}

export function call<M extends MethodName>(method: M, params?: ParamsOf<M>): Promise<ResultOf<M>> {
  if (!askedOnce.has(method)) return send<ResultOf<M>>(method, params ?? {}, false);
  const body = JSON.stringify({ method, params: params ?? {} });
  const asked = onTheirWay.get(body);
  if (asked !== undefined) return asked.answer as Promise<ResultOf<M>>;
  if (!onTheirWayFollowed) {
    onTheirWayFollowed = true;
    onEvery((event) => {
      for (const [text, entry] of onTheirWay) if (entry.changedBy(event)) onTheirWay.delete(text);
    });
  }
  const answer = send<ResultOf<M>>(method, params ?? {}, false);
  const given = (params ?? {}) as Record<string, unknown>;
  const entry = { answer, changedBy: (event: ServerEvent) => changesAnswer(method, given, event) };
  onTheirWay.set(body, entry);
  const done = (): void => {
    if (onTheirWay.get(body) === entry) onTheirWay.delete(body);
  };
  answer.then(done, done);
  return answer;
}

// The answers the start page asked for before this script ran (index.html), each given
// to the first call of the same text, however late this script came.
// Those not taken once the first place is shown are dropped: a later call of the same
// text asks anew.
export function dropEarlyAnswers(): void {
  (globalThis as { zenipEarlyTaken?: () => void }).zenipEarlyTaken?.();
}

function takeEarly(body: string): Promise<Response> | undefined {
  const early = (globalThis as { zenipEarly?: Map<string, Promise<Response>> }).zenipEarly;
  const answer = early?.get(body);
  early?.delete(body);
  return answer;
}

async function send<T>(method: string, params: object, retried: boolean): Promise<T> {
  const key = await appKey();
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (key !== undefined) headers["x-zenip-app-key"] = key;
  const body = JSON.stringify({ method, params });
  const response = await (takeEarly(body) ?? fetch("/api/rpc", { method: "POST", headers, body }));
  let answer: { result?: unknown; error?: { code?: string; message?: string } };
  try {
    answer = (await response.json()) as typeof answer;
  } catch {
    throw new MethodError("bad_answer", `${method}: the server answered ${response.status} without JSON`);
  }
  if (answer.error !== undefined) {
    if (!retried && key !== undefined && answer.error.message === staleKey) {
      forgetAppKey();
      return send<T>(method, params, true);
    }
    throw new MethodError(answer.error.code ?? "error", answer.error.message ?? `${method} failed`);
  }
  return answer.result as T;
}

// Questions about a document's content are numbered in the order they are asked. The
// server answers calls side by side, so an answer asked for earlier may arrive after a
// later one: whoever draws or keeps content compares the numbers and never lets an
// older answer replace a newer one.
let questionsAsked = 0;
const askedAs = new WeakMap<object, number>();

// The number of a question about to be asked (a save, say): larger than every earlier one.
export function nextQuestion(): number {
  questionsAsked += 1;
  return questionsAsked;
}

// The number of the question a document or page answers; 0 for one not asked through
// getDocument or getPage.
export function questionOf(answer: object): number {
  return askedAs.get(answer) ?? 0;
}

async function numbered<M extends MethodName>(method: M, params: ParamsOf<M>): Promise<ResultOf<M> & object> {
  const number = nextQuestion();
  const answer = (await call(method, params)) as ResultOf<M> & object;
  askedAs.set(answer, number);
  return answer;
}

// The whole entries of a list answered to a caller that may name the entries it holds
// (`known`): the pages never do, so no stub comes, and one would be left out rather
// than drawn as an entry.
export function wholeEntries<T extends object>(entries: readonly (KnownEntry | T)[]): T[] {
  return entries.filter((entry): entry is T => !("same" in entry));
}

export const listSessions = (): Promise<SessionResult[]> => call("session.list").then(wholeEntries);
export const getDocument = (id: string): Promise<DocumentView> => numbered("document.get", { target: id });

// The answer a document opened in this page was read from, kept for the conversations'
// first look at it (loadConversations): asked again as the page was drawn, the whole
// book's answer, often the largest the pages read, came twice. Kept only until an event
// is heard that may change it (the answer may then miss it), and taken once.
const opening = new Map<string, Promise<DocumentView>>();
let openingFollowed = false;

export function getOpeningDocument(id: string, known?: DocumentView): Promise<DocumentView> {
  if (!openingFollowed) {
    openingFollowed = true;
    onEvery((event) => {
      for (const id of opening.keys()) if (changesDocument(event, id)) opening.delete(id);
    });
  }
  const answer = known === undefined ? getDocument(id) : Promise.resolve(known);
  opening.set(id, answer);
  return answer;
}

export function takeOpeningDocument(id: string): Promise<DocumentView> | undefined {
  const answer = opening.get(id);
  opening.delete(id);
  return answer;
}
export const getPage = (document: string, page: string | undefined): Promise<PageView> =>
  numbered("page.get", page === undefined ? { document, layers: true } : { document, page, archived: page.startsWith("archive/"), layers: true });
