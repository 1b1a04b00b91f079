// The desktop app's command bridge, as the pages see it. Inside zenip_app (its user
// agent holds "zenip-app/") the app defines `window.zenipApp.invoke(name, args)`;
// every call here is guarded, so a page outside the app, or a call the app refuses,
// simply gets undefined.

export interface AppBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    zenipApp?: AppBridge;
  }
}

export function inApp(): boolean {
  return navigator.userAgent.includes("zenip-app/");
}

export function appBridge(): AppBridge | undefined {
  return inApp() ? window.zenipApp : undefined;
}

export async function invokeApp(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const bridge = appBridge();
  if (bridge === undefined) return undefined;
  try {
    return await bridge.invoke(command, args);
  } catch {
    return undefined;
  }
}

// The server's app key, fetched from the app once and kept; undefined outside the app
// or when the app refuses. `forgetAppKey` drops it after the server restarted.
let keyRequest: Promise<string | undefined> | undefined;

export function appKey(): Promise<string | undefined> {
  if (appBridge() === undefined) return Promise.resolve(undefined);
  keyRequest ??= invokeApp("app_key").then((key) => (typeof key === "string" ? key : undefined));
  return keyRequest;
}

export function forgetAppKey(): void {
  keyRequest = undefined;
}
