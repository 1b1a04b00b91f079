// A conversation named where a human reads it: by its title (or its first words), never
// by its id. A name drawn before the document's conversations are loaded says
// "a conversation" and takes the thread's name once they are (`threadNamesKnown`, called
// whenever the conversations are drawn), wherever it stands on the page.
import { el } from "../dom";
import type { Message, Thread } from "./threads";

// The words of a message a reader sees as its text: its fenced blocks (a run shown
// live, questions, code) left out, white space runs as one blank.
function messageWords(body: string): string {
  const kept: string[] = [];
  let fence: string | undefined;
  for (const line of body.split("\n")) {
    const mark = /^ {0,3}(`{3,}|~{3,})/.exec(line)?.[1];
    if (fence === undefined) {
      if (mark === undefined) kept.push(line);
      else fence = mark;
    } else if (mark !== undefined && mark[0] === fence[0] && mark.length >= fence.length && line.trim() === mark) {
      fence = undefined;
    }
  }
  return kept.join(" ").replace(/\s+/g, " ").trim();
}

// The first words of a message, or the name of its first attachment when it has none.
export function messageFirstWords(message: Message): string {
  const words = messageWords(message.body) || message.body.replace(/\s+/g, " ").trim();
  if (words === "") return message.attachments?.[0]?.name ?? "Attachment";
  return words.length > 60 ? `${words.slice(0, 60)}…` : words;
}

// The thread's name: its title, else the first words of its first message.
export function threadName(thread: Thread): string {
  if (thread.title != null && thread.title !== "") return thread.title;
  return messageFirstWords(thread);
}

const known = new Map<string, Map<string, string>>();

function nameOf(document: string, thread: string): string | undefined {
  return known.get(document)?.get(thread);
}

// The names of a document's conversations as the panel draws them.
export function threadNamesKnown(document: string, names: Iterable<[string, string]>): void {
  const mine = new Map(names);
  known.set(document, mine);
  for (const node of window.document.querySelectorAll<HTMLElement>("[data-thread-name]")) {
    if (node.dataset["threadDocument"] !== document) continue;
    const name = mine.get(node.dataset["threadName"] ?? "");
    if (name !== undefined && node.textContent !== name) node.textContent = name;
  }
}

// The name of a conversation of `document`, kept up to date.
export function threadNameNode(document: string, thread: string): HTMLElement {
  return el("span", { "data-thread-name": thread, "data-thread-document": document }, nameOf(document, thread) ?? "a conversation");
}
