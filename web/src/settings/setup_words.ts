// What the integration set-up says about its steps: each integration's steps in order,
// what a step is called, which steps take what the human types (a secret in a password
// field), the plan the page shows for the steps that install something, and the hint
// for each kind of failure a step reports.

export const integrationSteps: Record<string, string[]> = {
  jev: ["key", "keychain", "test"],
  linear: ["key", "keychain", "test"],
  jira: ["installed", "login", "site", "test"],
  slack: ["token", "keychain", "test"],
  figma: ["token", "keychain", "me", "file", "variables"],
  skill: ["installed", "write"],
  herdr: ["installed", "panes"],
  opencode: ["installed", "write"],
  github: ["installed", "login", "test"],
  confluence: ["installed", "login", "test"],
  gitlab: ["installed", "host", "login", "test"],
  command: ["app", "plan", "link"],
  editors: ["find", "code"],
  "agent-claude": ["installed", "command", "test"],
  "agent-codex": ["installed", "command", "test"],
  "agent-opencode": ["installed", "command", "test"],
  superwhisper: ["installed", "folder", "recent"],
  "claude-hooks": ["installed", "plan", "write"],
};

export const stepTitles: Record<string, string> = {
  installed: "Installed",
  login: "Signed in",
  test: "Reaches the service",
  key: "API key",
  token: "Token",
  keychain: "Kept in the keychain",
  site: "Site",
  host: "Host",
  me: "Whose token",
  file: "Figma file",
  variables: "The file's variables",
  write: "Install",
  panes: "herdr's panes",
  app: "The zenip app",
  plan: "What will change",
  link: "The command link",
  find: "IDEs found",
  code: "VS Code's command",
  folder: "Recordings folder",
  recent: "Recordings",
  command: "Command",
};

export interface StepInput {
  // The name the checks read it under.
  name: string;
  secret: boolean;
  placeholder: string;
}

// The input of a step: a step named like its input reads it; herdr's steps take its path.
export function inputOf(id: string, step: string): StepInput | undefined {
  if (step === "key" || step === "token") return { name: step, secret: true, placeholder: step === "key" ? "Paste the API key" : "Paste the token" };
  if (step === "site") return { name: "site", secret: false, placeholder: "example.atlassian.net" };
  if (step === "host") return { name: "host", secret: false, placeholder: "gitlab.com" };
  if (step === "file") return { name: "file", secret: false, placeholder: "A link to a Figma file" };
  if (step === "folder") return { name: "folder", secret: false, placeholder: "~/Documents/superwhisper/recordings" };
  if (step === "command") return { name: "command", secret: false, placeholder: '["claude", "-p"]' };
  if (id === "herdr" && step === "installed") return { name: "path", secret: false, placeholder: "The herdr program, when not on the PATH" };
  return undefined;
}

// The plan of an installing step, shown before anything is written.
export const plans: Record<string, string> = {
  command: "Makes a link named zenip in a folder on your PATH, pointing at the zenip app's command line, so agents and terminals reach the app's zenip.",
  "claude-hooks": "Adds zenip's hooks to Claude Code's settings.json (the rest of the file stays as it is), so each agent tells zenip what it works on and asks it for permissions.",
};

const hints: Record<string, string> = {
  missing: "Install the program, then check again.",
  path: "Give the path of the program, or put it on the server's PATH.",
  signedout: "Sign in with the program's own login command in a terminal, then check again.",
  scopes: "The sign-in lacks the repo scope: sign in again and grant it.",
  sso: "Your organisation requires single sign-on: authorise the sign-in for it.",
  offline: "The service did not answer: check the network and the sign-in.",
  empty: "Nothing given yet: fill the field in, then check again.",
  nofolder: "There is no folder there: give an existing folder.",
  write: "The files could not be written: check that the folder is yours.",
  modified: "The file was changed by hand, so zenip leaves it alone: take the changes out to update it.",
  json: "The agent's settings file could not be read: mend its JSON, then check again.",
  notapp: "No zenip app was found; a zenip installed on its own is already on the PATH.",
  denied: "The link could not be made there: check the folder's permissions.",
  taken: "Another file has that name: move it away, then check again.",
  none: "No IDE was found on this computer.",
  login: "The agent could not run: sign it in with its own command in a terminal.",
  answer: "The agent answered, but not as asked: check its command.",
  keychain: "The keychain refused the secret: unlock it, then check again.",
  scope: "This kind of token cannot be used here: make a bot or user token.",
  invalid: "The service refused the secret: check that it is whole and still valid.",
  nokey: "Give a link to a Figma file, or its key.",
  needed: "The token names no user: give a Figma file to confirm it with.",
  access: "The token cannot read that file: ask its owner to share it.",
  nofile: "There is no such Figma file: check the link.",
  plan: "The file's Figma plan does not allow reading its variables.",
};

export function hintFor(fail: string | undefined): string | undefined {
  return fail === undefined ? undefined : (hints[fail] ?? undefined);
}
