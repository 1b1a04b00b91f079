// The page's one WebSocket to the server, at /api/ws beside the page (relative: the
// server refuses other origins). The server greets with "hello", then sends "event",
// "lagged" and "show"; the page answers a "show" carrying a request with "shown" and
// reports its focus and visibility with "presence".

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
  | { type: "event"; event: Record<string, unknown> }
  | { type: "lagged"; missed: number; cursor: number }
  | Show;

export interface ChannelHandlers {
  onHello(hello: Hello): void;
  onShow(show: Show): void;
  onClose(): void;
}

export function channelUrl(page: Location): string {
  const scheme = page.protocol === "https:" ? "wss:" : "ws:";
  return `${scheme}//${page.host}/api/ws`;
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

export function openChannel(handlers: ChannelHandlers): WebSocket {
  const socket = new WebSocket(channelUrl(window.location));
  const sendPresence = (): void => {
    if (socket.readyState !== WebSocket.OPEN) return;
    socket.send(
      JSON.stringify({
        type: "presence",
        focused: document.hasFocus(),
        visible: document.visibilityState === "visible",
      }),
    );
  };
  socket.addEventListener("message", (frame: MessageEvent<unknown>) => {
    if (typeof frame.data !== "string") return;
    const message = readMessage(frame.data);
    if (message === undefined) return;
    switch (message.type) {
      case "hello":
        handlers.onHello(message);
        sendPresence();
        break;
      case "show":
        handlers.onShow(message);
        if (message.request !== undefined) {
          socket.send(JSON.stringify({ type: "shown", request: message.request }));
        }
        break;
      default:
        break;
    }
  });
  socket.addEventListener("close", () => handlers.onClose());
  window.addEventListener("focus", sendPresence);
  window.addEventListener("blur", sendPresence);
  document.addEventListener("visibilitychange", sendPresence);
  return socket;
}
