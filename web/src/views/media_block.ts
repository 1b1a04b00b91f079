// An audio or video block of a page: the server renders it as a picture of the
// recording's file; the page plays it instead, with the controls of the browser (and a
// video's poster frame when the book has one beside it).
import { el } from "../dom";
import "./media_block.css";

export function mediaPlayers(node: HTMLElement, kind: "audio" | "video", poster: string | undefined): void {
  for (const picture of node.querySelectorAll("img")) {
    const attributes: Record<string, string> = { class: `media-player media-${kind}`, src: picture.getAttribute("src") ?? "", controls: "", preload: "metadata" };
    const label = picture.getAttribute("alt") ?? "";
    if (label !== "") attributes["aria-label"] = label;
    if (kind === "video" && poster !== undefined) attributes["poster"] = poster;
    picture.replaceWith(el(kind, attributes));
  }
}
