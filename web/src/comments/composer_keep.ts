// What the composer keeps once a message is sent. The human may go on typing, attach a
// file or pick a place while the message is on its way: what came after it stays for the
// next message, and only what was sent is taken out.

// The field's text once `sent` went: the words typed after it, without the space that
// separated them; the whole text when the human changed what was sent meanwhile.
export function textAfterSend(now: string, sent: string): string {
  return now.startsWith(sent) ? now.slice(sent.length).trimStart() : now;
}

// The items (files attached, places picked) still to send once `sent` went, in their order.
export function withoutSent<T>(items: readonly T[], sent: readonly T[]): T[] {
  return items.filter((item) => !sent.includes(item));
}
