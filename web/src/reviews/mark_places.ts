// Where the conversations of a review stand in the part shown. The
// server places every reference to lines (`threads`: the part of the review it lies in,
// its lines now, whether it is outdated); a part shows a place on the side whose version
// it was found in:
// - "All changes" (merge base → branch): the places of the commits; a place of the
//   worktree on the new side too while its file has no uncommitted change (the disk
//   then holds the branch's file);
// - "Since last read" (last read → branch): the places found in the branch on the new
//   side, and those on the lines last read on the old side;
// - "Not committed" (branch → worktree): the worktree's places.
// An outdated place stands on no line of the branch: its lines were not found again, and
// the lines it gives are the ones written at its commit. Where the part shows that commit
// (the lines last read, on the old side of "Since last read") it stands on those lines;
// elsewhere it is listed above the file's lines, as is a place whose line the part does
// not draw. A place found at other lines than written says where it was written.
import type { Message, Thread } from "../comments/threads";
import type { DiffFile, ReviewScope as Scope, ReviewThread as Place } from "../generated/records";

export type Part = "commits" | "since" | "worktree";
type Side = "new" | "old";

// A place as the part shows it: on which side, which lines, the message whose reference
// stands there (none while the conversations are not known) and what its mark adds to
// that message's words.
export interface Mark {
  place: Place;
  side: Side;
  start: number;
  end: number;
  message: Message | undefined;
  note: string;
}

// The lines and commit a place's reference named when its message was written.
interface Written {
  start: number;
  end: number;
  commit: string | undefined;
}

// The message of a conversation whose reference a place is: its first, or the reply
// the place names.
function messageOf(threads: Thread[], place: Place): Message | undefined {
  const thread = threads.find((candidate) => candidate.id === place.comment);
  if (thread === undefined) return undefined;
  return place.message == null ? thread : (thread.replies ?? []).find((reply) => reply.id === place.message);
}

function writtenLines(scope: Scope, message: Message | undefined, place: Place): Written | undefined {
  const file = `${scope.root}/${place.path}`;
  for (const ref of message?.refs ?? []) {
    if (ref.n !== place.n || ref.anchor.type !== "source" || ref.file?.path !== file) continue;
    return { start: ref.anchor.start_line, end: ref.anchor.end_line, commit: ref.anchor.commit ?? undefined };
  }
  return undefined;
}

const linesWord = (start: number, end: number): string => (start === end ? `line ${start}` : `lines ${start}–${end}`);

// "moved from line 4" for a place found at other lines than written; none otherwise.
function movedFrom(written: Written | undefined, place: Place): string | undefined {
  return written !== undefined && (written.start !== place.start || written.end !== place.end) ? `moved from ${linesWord(written.start, written.end)}` : undefined;
}

const outdatedNote = (place: Place): string => `outdated: ${linesWord(place.start, place.end)} as written`;

// Where the first message of `thread` stands in the review now, as its waiting line
// names it: the file's path and lines, and what its marks add ("moved from line 4");
// none when the review places it nowhere.
export function placeNow(scope: Scope, threads: Thread[], thread: string): string | undefined {
  const place = (scope.threads ?? []).find((candidate) => candidate.comment === thread && candidate.message == null);
  if (place === undefined) return undefined;
  const lines = place.start === place.end ? `${place.start}` : `${place.start}-${place.end}`;
  const note = place.outdated === true ? outdatedNote(place) : movedFrom(writtenLines(scope, messageOf(threads, place), place), place);
  return `${place.path}:${lines}${note === undefined ? "" : ` (${note})`}`;
}

// The side of the part shown on which a place found in its version stands; none when the
// part does not show that version.
function shownSide(scope: Scope, part: Part, place: Place): Side | undefined {
  const side: Side = place.side === "old" ? "old" : "new";
  const committed = !(scope.uncommitted ?? []).some((file) => file.path === place.path);
  if (part === "worktree") return place.part === "worktree" ? side : undefined;
  if (place.part === "worktree") return side === "new" && committed ? "new" : undefined;
  if (part === "commits") return place.part === "commits" ? side : undefined;
  if (place.part === "since") return "old";
  return place.part === "commits" && side === "new" ? "new" : undefined;
}

function lineDrawn(file: DiffFile, side: Side, line: number): boolean {
  return file.hunks.some((hunk) => hunk.rows.some((row) => (side === "new" ? row.new : row.old) === line));
}

// The marks of one file in the part shown: those that stand on a drawn line, and the
// others, listed above its lines.
export function fileMarks(scope: Scope, part: Part, file: DiffFile, threads: Thread[]): { rows: Mark[]; listed: Mark[] } {
  const rows: Mark[] = [];
  const listed: Mark[] = [];
  for (const place of scope.threads ?? []) {
    if (place.path !== file.path) continue;
    const message = messageOf(threads, place);
    const written = writtenLines(scope, message, place);
    if (place.outdated === true) {
      // The lines last read are the old side of "Since last read": a place written there
      // and not found again stands on its lines as written.
      const lastRead = scope.since?.from;
      if (part === "since" && place.side === "new" && written?.commit !== undefined && written.commit === lastRead && lineDrawn(file, "old", place.end)) {
        rows.push({ place, side: "old", start: place.start, end: place.end, message, note: " (outdated)" });
      } else if (shownSide(scope, part, place) !== undefined) {
        listed.push({ place, side: place.side === "old" ? "old" : "new", start: place.start, end: place.end, message, note: ` (${outdatedNote(place)})` });
      }
      continue;
    }
    const side = shownSide(scope, part, place);
    if (side === undefined) continue;
    const moved = movedFrom(written, place);
    if (lineDrawn(file, side, place.end)) {
      rows.push({ place, side, start: place.start, end: place.end, message, note: moved === undefined ? "" : ` (${moved})` });
    } else {
      const where = [linesWord(place.start, place.end), ...(moved === undefined ? [] : [moved])].join(", ");
      listed.push({ place, side, start: place.start, end: place.end, message, note: ` (${where})` });
    }
  }
  return { rows, listed };
}

