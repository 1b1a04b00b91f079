// What the human has written but not sent, kept in the browser's storage so a reload
// (or a crash) loses nothing: one new conversation per page, one reply per thread.
import type { Spot } from "./threads";

export interface NewDraft {
  spot?: Spot;
  body: string;
}

const prefix = "zenip.draft.";
const newKey = (document: string, page: string): string => `${prefix}new.${document}.${page}`;
const replyKey = (thread: string): string => `${prefix}reply.${thread}`;

function read(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function write(key: string, value: string | undefined): void {
  try {
    if (value === undefined) window.localStorage.removeItem(key);
    else window.localStorage.setItem(key, value);
  } catch {
    // storage full or refused: the draft lives only on screen
  }
}

export function loadNewDraft(document: string, page: string): NewDraft | undefined {
  const text = read(newKey(document, page));
  if (text === null) return undefined;
  try {
    const draft = JSON.parse(text) as NewDraft;
    return typeof draft.body === "string" ? draft : undefined;
  } catch {
    return undefined;
  }
}

export function saveNewDraft(document: string, page: string, draft: NewDraft | undefined): void {
  write(newKey(document, page), draft === undefined ? undefined : JSON.stringify(draft));
}

export const loadReplyDraft = (thread: string): string => read(replyKey(thread)) ?? "";

export function saveReplyDraft(thread: string, body: string): void {
  write(replyKey(thread), body === "" ? undefined : body);
}
