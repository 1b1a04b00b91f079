// The server's methods as the pages call them: one POST to /api/rpc per call, answered
// with either `result` or `error` ({code, message}). The records below name only the
// members the pages read.
import { appKey, forgetAppKey } from "./app_bridge";
import type { ArchivedFolder, BrowseEntry, Checklist, GlossaryTerm, Methods, PluginPart, PropertyDeclaration, Reading, TaskCount, TocEntry } from "./generated/records";
// The records the pages read as the server writes them.
export type { ArchivedFolder, BrowseEntry, Checklist, FolderFacts, GlossaryTerm, PageFacts, PluginPart, PropertyDeclaration, Reading, TaskCount, TaskItem, TocEntry } from "./generated/records";
import type { LegendEntry } from "./views/diagram_legend";

export interface DocumentRecord {
  id: string;
  path: string;
  title: string;
  format: string;
  kind?: string;
  session_id?: string;
  updated_at: string;
  closed: boolean;
  // Pinned pages (their keys), folders ("guide/") and conversations ("#c3"), in order.
  favorites?: string[];
  // Where the human left the document, and the folded blocks of its pages.
  reading?: Reading;
  folds?: Record<string, Record<string, boolean>>;
}

export interface SessionRecord {
  id: string;
  name: string;
  cwd: string;
  created_at: string;
  updated_at: string;
  closed: boolean;
  // What the human should look at, and the title its tab shows instead of its document's.
  brief?: string;
  title?: string;
  documents: DocumentRecord[];
  // Threads per status group, while the flag `wait_conditions` is on.
  status_groups?: Partial<Record<string, number>>;
}

export interface BookSection {
  id: string;
  title: string;
  parent?: string;
  // How many pages the folder holds.
  pages?: number;
}

export interface BookPage {
  id: string;
  title: string;
  path: string;
  section?: string;
  parent?: string;
  summary?: string;
  progress?: TaskCount;
  // A page that shows a file from outside the book: its short name, and whether it is gone.
  file?: string;
  file_label?: string;
  missing?: boolean;
  // The front matter's say on the progress circle, for the page and its sub pages.
  show_progress?: boolean;
}

export interface BookTemplate {
  id: string;
  title: string;
}

export interface Book {
  title: string;
  root: string;
  home: string;
  sections: BookSection[];
  pages: BookPage[];
  templates?: BookTemplate[];
  archived?: BookPage[];
  archived_folders?: ArchivedFolder[];
  resources?: Resource[];
  glossary?: GlossaryTerm[];
  // The book file's say on the progress circles of its pages.
  show_progress?: boolean;
  properties?: PropertyDeclaration[];
}

// A file or link the book lists beside its pages; `text` when it reads as text, then
// `version` names what was read and `edit` says whether the pages may write it.
export interface Resource {
  index: number;
  title: string;
  path?: string;
  url?: string;
  note?: string;
  kind: string;
  size?: number;
  exists: boolean;
  text?: boolean;
  edit?: boolean;
  version?: string;
}

export interface DocumentView extends DocumentRecord {
  source: string;
  exists: boolean;
  book?: Book;
}

export interface PluginDiagnostic {
  severity: string;
  message: string;
  line?: number;
}

export interface PluginRender {
  plugin: string;
  lang: string;
  source: string;
  html?: string;
  data?: unknown;
  parts?: PluginPart[];
  diagnostics?: PluginDiagnostic[];
  module?: string;
  error?: string;
  trust?: string;
}

export interface Block {
  key: string;
  // An explicit id written above the block ("<!-- zenip: id … -->").
  id?: string;
  kind: string;
  start_line?: number;
  end_line?: number;
  html?: string;
  text: string;
  diagram?: string;
  // A video's poster frame, when the book has one beside it.
  poster?: string;
  plugin?: PluginRender;
}

export interface Diagram {
  id: string;
  title: string;
  path?: string;
  source: string;
  exists: boolean;
  format: string;
  block: string;
  line: number;
  // What the pages draw beside the picture: the agent's legend.
  outline?: { legend?: LegendEntry[] };
}

export interface Property {
  name: string;
  value: unknown;
}

export interface PageView {
  document_id: string;
  id: string;
  title: string;
  // A page that shows a markdown file from outside the book: the file and its label.
  file?: string;
  file_label?: string;
  properties?: Property[];
  progress?: TaskCount;
  blocks: Block[];
  diagrams: Diagram[];
  toc: TocEntry[];
  checklists?: Checklist[];
  // The pull requests the page's properties name, each a card's block data with the
  // naming `property` and `value`.
  pulls?: unknown[];
  source?: string;
}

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

export function call<M extends MethodName>(method: M, params?: ParamsOf<M>): Promise<ResultOf<M>> {
  return send<ResultOf<M>>(method, params ?? {}, false);
}

async function send<T>(method: string, params: object, retried: boolean): Promise<T> {
  const key = await appKey();
  const headers: Record<string, string> = { "content-type": "application/json" };
  if (key !== undefined) headers["x-zenip-app-key"] = key;
  const response = await fetch("/api/rpc", { method: "POST", headers, body: JSON.stringify({ method, params }) });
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

async function numbered<T extends object, M extends MethodName>(method: M, params: ParamsOf<M>): Promise<T> {
  const number = nextQuestion();
  const answer = (await call(method, params)) as T;
  askedAs.set(answer, number);
  return answer;
}

export const listSessions = (): Promise<SessionRecord[]> => call("session.list") as Promise<SessionRecord[]>;
export const getDocument = (id: string): Promise<DocumentView> => numbered("document.get", { target: id });
export const getPage = (document: string, page: string | undefined): Promise<PageView> =>
  numbered("page.get", page === undefined ? { document, layers: true } : { document, page, archived: page.startsWith("archive/"), layers: true });

// The answer of the page steps (`PageChange`).
export interface PageChange {
  page: string;
  title: string;
  links: number;
  threads: number;
  sub_pages: number;
  undo?: string;
  deleted?: boolean;
  link?: string;
  renamed?: string;
  filed?: string;
}

// The answer of the folder steps and of `folder.undo`.
export interface FolderChange {
  folder: string;
  title: string;
  pages: number;
  links?: number;
  threads?: number;
  undo?: string;
}



export interface FolderListing {
  dir: string;
  parent?: string;
  entries: BrowseEntry[];
}
