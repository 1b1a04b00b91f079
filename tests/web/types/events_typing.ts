// The server's events as the pages' compiler sees them (the ctest web_event_types checks
// this file with the build's generated types): a kind's keys are read once the event is
// told apart by its kind, by a comparison, by the kind sets' guards or by the handler
// the registry calls for its kinds; a key of another kind, a misspelt kind or a key no
// event has is refused. Each line after a @ts-expect-error must fail to compile, so a
// union that lost its members' types (every key `unknown` again) fails this check.
import { EventRegistry, on, onEvery } from "../../../web/src/events";
import type { EventOf, ServerEvent, Unsubscribe } from "../../../web/src/events";
import { isKind, isOneOf, pageMoveKinds, progressEventKinds } from "../../../web/src/event_kinds";

export function keysOnceToldApart(event: ServerEvent): string[] {
  const read: string[] = [String(event.seq), event.ts];
  // @ts-expect-error: `count` is the key of one kind only
  read.push(String(event.count));
  if (event.kind === "listeners_changed") read.push(String(event.count));
  if (event.kind === "comment_replied") read.push(event.comment.id, event.reply.id);
  if (event.kind === "page_renamed") read.push(event.page, event.previous ?? "", event.to);
  if (isKind(event, "edit_conflict")) read.push(...event.conflicts.map((conflict) => conflict.ours), event.path);
  if (isOneOf(event, progressEventKinds)) read.push(event.run.id, event.run.state);
  if (isOneOf(event, pageMoveKinds)) read.push(event.path);
  if (event.kind === "agent_status") {
    const pane: string | null | undefined = event.pane;
    read.push(event.status, pane ?? "");
    // @ts-expect-error: an agent's status carries no conversation
    read.push(event.comment.id);
  }
  // @ts-expect-error: no event is of this kind
  if (event.kind === "listener_changed") read.push("");
  return read;
}

export function handlersTypedByTheirKinds(registry: EventRegistry): Unsubscribe[] {
  return [
    registry.on("listeners_changed", (event) => {
      const count: number = event.count;
      void count;
    }),
    registry.on(["page_archived", "folder_archived"], (event) => {
      const gone: string[] = event.kind === "page_archived" ? [event.page, ...(event.sub_pages ?? [])] : (event.pages ?? []);
      void gone;
    }),
    registry.on(["http_sent", "http_progress"], (event: EventOf<"http_sent" | "http_progress">) => {
      void (event.kind === "http_sent" ? event.exchange.place : event.progress.received);
    }),
    // @ts-expect-error: a handler of one kind reads no key of another
    registry.on("listeners_changed", (event) => void event.status),
    // @ts-expect-error: a kind is spelled as the server spells it
    registry.on("listener_changed", () => undefined),
    // @ts-expect-error: a handler taking a kind's event is given only that kind's
    registry.on(["session_updated", "settings_changed"], (event: EventOf<"session_updated">) => void event.session.id),
    on("settings_changed", () => undefined),
    onEvery((event) => void event.kind),
  ];
}
