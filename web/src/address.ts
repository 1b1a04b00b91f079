// The application's addresses: the page a link or a reload lands on is named by the
// path alone. `/` lists the sessions, `/s/<session>` shows a session's documents as
// tabs, `/d/<document>` a document on its home page and `/d/<document>/p/<page>` on a
// page (page keys may hold slashes), `/settings` the settings and `/settings/<tab>` one
// of their tabs, `/welcome` the guided tour (set up when it is not yet there).

export type Place =
  | { kind: "home" }
  | { kind: "welcome" }
  | { kind: "session"; session: string }
  | { kind: "document"; document: string; page?: string }
  | { kind: "settings"; tab?: string };

function decode(part: string): string {
  try {
    return decodeURIComponent(part);
  } catch {
    return part;
  }
}

export function placeOf(path: string): Place {
  const parts = path.split("/").filter((part) => part !== "");
  const [head, id, ...rest] = parts;
  if (head === "welcome" && id === undefined) return { kind: "welcome" };
  if (head === "settings" && id === undefined) return { kind: "settings" };
  if (head === "settings" && id !== undefined && rest.length === 0) return { kind: "settings", tab: decode(id) };
  if (head === "s" && id !== undefined && rest.length === 0) return { kind: "session", session: decode(id) };
  if (head === "d" && id !== undefined) {
    if (rest.length === 0) return { kind: "document", document: decode(id) };
    const pageParts = rest[0] === "p" ? rest.slice(1) : rest;
    if (pageParts.length > 0) return { kind: "document", document: decode(id), page: pageParts.map(decode).join("/") };
    return { kind: "document", document: decode(id) };
  }
  return { kind: "home" };
}

export function pathOf(place: Place): string {
  switch (place.kind) {
    case "home":
      return "/";
    case "welcome":
      return "/welcome";
    case "settings":
      return place.tab === undefined ? "/settings" : `/settings/${encodeURIComponent(place.tab)}`;
    case "session":
      return `/s/${encodeURIComponent(place.session)}`;
    case "document": {
      const base = `/d/${encodeURIComponent(place.document)}`;
      if (place.page === undefined) return base;
      return `${base}/p/${place.page.split("/").map(encodeURIComponent).join("/")}`;
    }
  }
}

// A link inside the application: same origin and one of the paths above.
export function isAppPath(url: URL): boolean {
  if (url.origin !== window.location.origin) return false;
  return (
    url.pathname === "/" ||
    url.pathname === "/welcome" ||
    url.pathname === "/settings" ||
    url.pathname.startsWith("/settings/") ||
    url.pathname.startsWith("/d/") ||
    url.pathname.startsWith("/s/")
  );
}
