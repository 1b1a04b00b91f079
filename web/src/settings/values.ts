// The settings' values as the pages read them: every setting in one call
// (`config.list`), shared by every reader until the settings change. A browser sends
// only a few calls at once, and a score of one-key reads at start stood between the
// reader and the first page. A setting the list leaves out (its feature flag is off)
// or a list that cannot be read (refused, or not the list) reads as no value, as a
// refused one-key read did.
import { call } from "../api";
import { on } from "../events";

let read: Promise<ReadonlyMap<string, unknown>> | undefined;

function readAll(): Promise<ReadonlyMap<string, unknown>> {
  const asked = call("config.list")
    .then((overview) => new Map(overview.settings.map((entry) => [entry.key, entry.value] as const)))
    .catch(() => new Map<string, unknown>());
  // A list that could not be read is asked for again by the next reader.
  void asked.then((values) => {
    if (values.size === 0 && read === asked) read = undefined;
  });
  return asked;
}

// The value of one setting (undefined when it has none the pages may read).
export async function settingValue(key: string): Promise<unknown> {
  read ??= readAll();
  return (await read).get(key);
}

// The settings changed: the next reader asks for them anew. Called before any reader
// reads them again after the change: subscribed here, when the module loads, so before
// every reader that subscribes once the pages start.
export function forgetSettingValues(): void {
  read = undefined;
}
on("settings_changed", forgetSettingValues);
