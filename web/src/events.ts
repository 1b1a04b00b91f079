// The server's events as the pages hear them: each module subscribes to the kinds it
// handles, with a handler typed by those kinds' members of the union (generated from
// the server's own description of its events), and the channel's events are dispatched
// here one by one. Handlers of a kind run in the order they subscribed; one that fails
// is reported and does not keep the others from the event.
import { eventKinds } from "./generated/events";
import type { EventKind, EventOf, ServerEvent } from "./generated/events";

export type { EventKind, EventOf, ServerEvent } from "./generated/events";

export type Unsubscribe = () => void;

type Handler = (event: ServerEvent) => void;

export class EventRegistry {
  private readonly handlers = new Map<EventKind, Handler[]>();

  // Calls `handler` with each event of the kinds given until the answered function is called.
  on<K extends EventKind>(kinds: K | readonly K[], handler: (event: EventOf<K>) => void): Unsubscribe {
    const list: readonly EventKind[] = typeof kinds === "string" ? [kinds] : kinds;
    // Only events of these kinds reach it (dispatch looks them up by kind).
    const entry = handler as Handler;
    for (const kind of new Set(list)) this.handlers.set(kind, [...(this.handlers.get(kind) ?? []), entry]);
    return () => {
      for (const kind of list) {
        const left = (this.handlers.get(kind) ?? []).filter((other) => other !== entry);
        if (left.length > 0) this.handlers.set(kind, left);
        else this.handlers.delete(kind);
      }
    };
  }

  // Calls `handler` with every event, whatever its kind.
  onEvery(handler: (event: ServerEvent) => void): Unsubscribe {
    return this.on(eventKinds, handler);
  }

  // Hands the event to the handlers of its kind as they stand when it arrives: one
  // subscribed or unsubscribed meanwhile takes effect from the next event.
  dispatch(event: ServerEvent): void {
    for (const handler of this.handlers.get(event.kind) ?? []) {
      try {
        handler(event);
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }
}

// The pages' one registry: the channel's events are dispatched through it (main.ts).
export const serverEvents = new EventRegistry();

export function on<K extends EventKind>(kinds: K | readonly K[], handler: (event: EventOf<K>) => void): Unsubscribe {
  return serverEvents.on(kinds, handler);
}

export function onEvery(handler: (event: ServerEvent) => void): Unsubscribe {
  return serverEvents.onEvery(handler);
}
