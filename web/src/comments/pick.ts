// `pick`: point at a paragraph, a diagram node or selected words for the open reply
// field, or for a new conversation when no conversation is open. The keyboard's
// binding calls `pick`.
import { pickForReply } from "./conversations";

export function pick(): void {
  pickForReply();
}
