// Whether this page may decide permission requests. Once the desktop app took the
// server's key, the server asks that key of every decision (its status says
// `app_key_required`), and only a page inside the app has it: a browser beside the app
// shows where the human decides instead of buttons the server would refuse.
import { appKey } from "../app_bridge";
import { call } from "../api";

// The refusal of a decision without the key, as the server words it.
export const appOnlyRefusal = "only the human decides this, in the zenip app";

export async function pageDecides(): Promise<boolean> {
  if ((await appKey()) !== undefined) return true;
  try {
    const status = await call("status");
    return status.app_key_required !== true;
  } catch {
    // Unknown: the buttons stay, and a refusal says where to decide.
    return true;
  }
}
