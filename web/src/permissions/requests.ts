// Permission requests as the pages hold them: the records the permission methods and
// events carry, and the human's one call, `permission.decide`.
import { call } from "../api";
import type { PermissionDecision, PermissionRequest } from "../generated/records";
export type { PermissionDecision, PermissionOption, PermissionRequest } from "../generated/records";

// The session's requests as the server keeps them: the open ones and those decided in
// the last minutes, so a page opened after a decision still says how it went; with
// the event cursor the answer stands at.
export async function listSessionRequests(session: string): Promise<{ requests: PermissionRequest[]; cursor: number }> {
  const answer = await call("session.get", { target: session });
  return { requests: answer.permissions ?? [], cursor: answer.cursor };
}

// A decision always answers the decided request; an answer without one is refused.
export async function decideRequest(id: string, option: string, message?: string): Promise<PermissionRequest> {
  const answer = await call("permission.decide", message === undefined || message.trim() === "" ? { id, option } : { id, option, message });
  if (answer.request == null) throw new Error("the server answered the decision without its request");
  return answer.request;
}

// How a decided request was settled, in words.
export function decisionText(decision: PermissionDecision): string {
  switch (decision.by) {
    case "human":
      return `${decision.behavior === "allow" ? "Allowed" : "Denied"} by you${
        decision.label === undefined ? "" : ` (${decision.label})`
      }`;
    case "expired":
      return "Expired: nobody decided within a day";
    case "withdrawn":
      return "Withdrawn: the agent stopped waiting";
    case "terminal":
      return "Answered in the agent's terminal";
  }
}

// The command of a shell tool, else the input as indented JSON.
export function inputText(request: PermissionRequest): { code: string; command: boolean } {
  const input = request.input;
  if (typeof input === "object" && input !== null && "command" in input) {
    const command = input.command;
    if (typeof command === "string") return { code: command, command: true };
  }
  return { code: JSON.stringify(input, null, 2), command: false };
}
