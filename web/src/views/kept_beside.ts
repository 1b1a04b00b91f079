// The pages' own state beside a conversation in a reading place: how far its messages
// are scrolled (ConversationScroll) and the peek opened from it (PeekState). The server
// keeps each as the JSON the pages sent and never looks inside, so what comes back may
// be anything (an older page's form, a hand's edit, another value altogether): it is
// checked here before it is brought back, and what is not of the form is passed over.
import type { ConversationScroll, JsonValue, PeekPlace, PeekShown, PeekState } from "../generated/records";

type JsonObject = { [key: string]: JsonValue };

function objectOf(value: JsonValue | null | undefined): JsonObject | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? value : undefined;
}

const isText = (value: JsonValue | undefined): value is string => typeof value === "string";
const isNumber = (value: JsonValue | undefined): value is number => typeof value === "number" && Number.isFinite(value);
const isCount = (value: JsonValue | undefined): value is number => isNumber(value) && Number.isInteger(value) && value >= 0;

// The state as the JSON it is sent as: what is undefined is left out.
export function asKept(value: ConversationScroll | PeekState): JsonValue {
  return JSON.parse(JSON.stringify(value)) as JsonValue;
}

// "end", a message and the share of it above the panel's top edge, or a bare number:
// how far the panel was scrolled, in pixels.
export function keptConversationScroll(value: JsonValue | null | undefined): ConversationScroll | undefined {
  if (value === "end") return "end";
  if (isNumber(value)) return { message: "", share: 0, offset: Math.max(0, Math.round(value)) };
  const kept = objectOf(value);
  if (kept === undefined || !isText(kept["message"]) || !isNumber(kept["share"])) return undefined;
  const offset = kept["offset"];
  const width = kept["width"];
  return {
    message: kept["message"],
    share: kept["share"],
    ...(isNumber(offset) ? { offset } : {}),
    ...(isNumber(width) ? { width } : {}),
  };
}

function placeOf(value: JsonValue): PeekPlace | undefined {
  const kept = objectOf(value);
  if (kept === undefined || !isText(kept["root"]) || !isText(kept["path"])) return undefined;
  const line = kept["line"];
  const lastLine = kept["lastLine"];
  // The last line of a range comes back with its first: the peek lights the same lines.
  const lines = isCount(line) ? { line, ...(isCount(lastLine) ? { lastLine } : {}) } : {};
  return { root: kept["root"], path: kept["path"], ...lines };
}

function shownOf(value: JsonValue | undefined): PeekShown | undefined {
  const kept = objectOf(value);
  if (kept === undefined || kept["kind"] !== "file" || !isText(kept["root"]) || !isText(kept["path"])) return undefined;
  const branch = kept["branch"];
  const at = kept["at"];
  return {
    kind: "file",
    root: kept["root"],
    path: kept["path"],
    ...(isText(branch) ? { branch } : {}),
    ...(isText(at) ? { at } : {}),
  };
}

export function keptPeek(value: JsonValue | null | undefined): PeekState | undefined {
  const kept = objectOf(value);
  if (kept === undefined || !isText(kept["comment"])) return undefined;
  const shown = shownOf(kept["shown"]);
  if (shown === undefined) return undefined;
  const list = kept["places"];
  const places = Array.isArray(list) ? list.map(placeOf) : [];
  if (places.some((place) => place === undefined)) return undefined;
  const index = kept["index"];
  const error = kept["error"];
  return {
    comment: kept["comment"],
    places: places as PeekPlace[],
    index: isCount(index) ? index : 0,
    shown,
    atPlace: kept["atPlace"] === true,
    blink: false,
    ...(isText(error) ? { error } : {}),
  };
}
