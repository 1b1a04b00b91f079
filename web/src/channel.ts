// The page's one WebSocket to the server, at /api/ws beside the page (relative: the
// server refuses other origins). The server greets with "hello", then sends "event",
// "lagged" and "show"; the page answers a "show" carrying a request with "shown" and
// reports its focus and visibility with "presence" after every greeting and on every
// change. When the connection drops the channel says so and connects again, waiting
// longer after each failure (up to a few seconds), so a restarted server is found.
import type { ServerEvent } from "./events";

export interface Hello {
  type: "hello";
  cursor: number;
  status: Record<string, unknown>;
}

export interface Show {
  type: "show";
  document_id: string;
  request?: number;
}

export type ServerMessage =
  | Hello
  | { type: "event"; event: ServerEvent }
  | { type: "lagged"; missed: number; cursor: number }
  | Show;

export interface ChannelHandlers {
  onHello(hello: Hello, reconnected: boolean): void;
  onEvent(event: ServerEvent): void;
  onLagged(): void;
  onShow(show: Show): void;
  onClose(): void;
}

export const firstRetryMs = 250;
export const longestRetryMs = 4000;

export function channelUrl(page: Location): string {
  const scheme = page.protocol === "https:" ? "wss:" : "ws:";
  return `${scheme}//${page.host}/api/ws`;
}

export function nextRetryMs(previous: number): number {
  return Math.min(longestRetryMs, previous * 2);
}

function readMessage(text: string): ServerMessage | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (typeof parsed !== "object" || parsed === null) return undefined;
  const type = (parsed as { type?: unknown }).type;
  if (typeof type !== "string") return undefined;
  return parsed as ServerMessage;
}

// The channel web/index.html opened as the page started, with what the server said on
// it before this script came; taken once, while it is still open.
interface EarlyChannel {
  socket: WebSocket;
  messages: string[];
  taken: boolean;
}

function takeEarlyChannel(): EarlyChannel | undefined {
  const early = (globalThis as { zenipEarlyChannel?: EarlyChannel }).zenipEarlyChannel;
  if (early === undefined || early.taken) return undefined;
  early.taken = true;
  const state = early.socket.readyState;
  if (state === WebSocket.OPEN || state === WebSocket.CONNECTING) return early;
  return undefined;
}

export class Channel {
  private socket: WebSocket | undefined;
  private retryMs = firstRetryMs;
  private greetedBefore = false;

  constructor(private readonly handlers: ChannelHandlers) {
    const presence = (): void => this.sendPresence();
    window.addEventListener("focus", presence);
    window.addEventListener("blur", presence);
    document.addEventListener("visibilitychange", presence);
    this.connect(takeEarlyChannel());
  }

  private connect(early?: EarlyChannel): void {
    const socket = early?.socket ?? new WebSocket(channelUrl(window.location));
    this.socket = socket;
    let greeted = false;
    const receive = (text: string): void => {
      const message = readMessage(text);
      if (message === undefined) return;
      switch (message.type) {
        case "hello":
          greeted = true;
          this.retryMs = firstRetryMs;
          this.handlers.onHello(message, this.greetedBefore);
          this.greetedBefore = true;
          this.sendPresence();
          break;
        case "event":
          this.handlers.onEvent(message.event);
          break;
        case "lagged":
          this.handlers.onLagged();
          break;
        case "show":
          this.handlers.onShow(message);
          if (message.request !== undefined) this.send({ type: "shown", request: message.request });
          break;
        default:
          break;
      }
    };
    // What the server said before this script came is heard first, in a task of its own
    // as a message is (the page's parts subscribe as this script starts), what comes
    // meanwhile after it.
    let backlog: string[] | undefined = early?.messages;
    if (backlog !== undefined) {
      window.setTimeout(() => {
        const held = backlog ?? [];
        backlog = undefined;
        for (const text of held) receive(text);
      });
    }
    socket.addEventListener("message", (frame: MessageEvent<unknown>) => {
      if (typeof frame.data !== "string") return;
      if (backlog !== undefined) backlog.push(frame.data);
      else receive(frame.data);
    });
    socket.addEventListener("close", () => {
      if (this.socket !== socket) return;
      this.handlers.onClose();
      const wait = greeted ? firstRetryMs : this.retryMs;
      this.retryMs = nextRetryMs(wait);
      window.setTimeout(() => this.connect(), wait);
    });
  }

  private send(message: Record<string, unknown>): void {
    if (this.socket?.readyState === WebSocket.OPEN) this.socket.send(JSON.stringify(message));
  }

  private sendPresence(): void {
    this.send({
      type: "presence",
      focused: document.hasFocus(),
      visible: document.visibilityState === "visible",
    });
  }
}
