// A block of a message (a paragraph, a list, a piece of code of its text) as a place a
// reference can point at: the message, with the block's words as the quote that
// narrows it, named by who wrote it.
import type { Anchor, Spot } from "./threads";

// The server keeps the quote as given; a long block is named by its first words.
const longestQuote = 160;

function quoteOf(block: Element): string {
  const words = block.textContent.replace(/\s+/g, " ").trim();
  return words.length > longestQuote ? words.slice(0, longestQuote) : words;
}

export function messageBlockAt(target: Element): Spot | undefined {
  const block = target.closest(".zc-message .zc-text .zc-markdown > *");
  const message = block?.closest<HTMLElement>(".zc-message") ?? null;
  const thread = message?.closest<HTMLElement>(".zc-thread")?.dataset["thread"];
  const id = message?.dataset["message"];
  if (block === null || message === null || thread === undefined || id === undefined) return undefined;
  const quote = quoteOf(block);
  const author = message.querySelector(".zc-author")?.textContent ?? "";
  const whose = author === "You" ? "your message" : `${author}'s message`;
  const anchor: Anchor = { type: "message", comment: thread, ...(id === thread ? {} : { reply: id }), ...(quote === "" ? {} : { quote }) };
  const shown = quote.length > 40 ? `${quote.slice(0, 40)}…` : quote;
  return { page: "", anchor, label: quote === "" ? whose : `${whose} · “${shown}”` };
}
