// A message of the conversations panel brought into view and lit for a moment. Its
// conversation may still be opening (the panel draws it open on its own turn, and shows
// its end): the message is waited for from the next frame on, and left alone when it
// never shows; once shown it is kept in view, over the end. The panel draws a
// conversation's messages anew when it changes (opening an unread one marks it read):
// the light stays on the message drawn in its place. One message is lit at a time:
// lighting another puts the light out on the one before.
import { showConversationMessage } from "./conversation_scroll";

const lightFor = 1600;
let lighting = 0;

export function lightMessage(comment: string, message: string): void {
  const selector = `.zc-thread[data-thread="${CSS.escape(comment)}"] .zc-message[data-message="${CSS.escape(message)}"]`;
  const mine = ++lighting;
  for (const lit of document.querySelectorAll<HTMLElement>(".zc-message[data-shown]")) delete lit.dataset["shown"];
  let litAt: number | undefined;
  const light = (frames: number): void => {
    if (mine !== lighting) return;
    const node = document.querySelector<HTMLElement>(selector);
    if (litAt === undefined) {
      if (node === null || node.offsetParent === null) {
        if (frames > 0) requestAnimationFrame(() => light(frames - 1));
        return;
      }
      showConversationMessage(comment, message);
      litAt = performance.now();
    }
    const lit = performance.now() - litAt < lightFor;
    if (node !== null) {
      if (lit) node.dataset["shown"] = "";
      else delete node.dataset["shown"];
    }
    if (lit) requestAnimationFrame(() => light(frames));
  };
  requestAnimationFrame(() => light(120));
}
