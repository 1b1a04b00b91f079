// The height each picture of a page was last laid out at, in this browser, by its
// address and the window's width: a page drawn again (Back or Forward, a page chosen in
// the list again, a reload) reserves each picture's room before its bytes have come. A
// picture that names no size in the text takes no room until it has come, and one that
// came late (not in the browser's memory any more, a slow answer) pushed the text under
// it down after the page stood: the text read jumped, and a place taken back in it was
// found off. A browser without storage reserves nothing.
import { KeptHeights } from "./kept_heights";

const heights = new KeptHeights("zenip-picture-heights", 1000);

const keyOf = (address: string): string => `${window.innerWidth} ${address}`;

function keepLaidOut(picture: HTMLImageElement, address: string): void {
  requestAnimationFrame(() => {
    if (!picture.isConnected || !picture.complete || picture.naturalHeight === 0) return;
    heights.keep(keyOf(address), picture.getBoundingClientRect().height);
  });
}

// Each picture of `root` not come yet stands in the room it took when last laid out at
// this width, until it comes (or fails: then it takes the room it takes); each that has
// come is noted.
export function reservePictureRooms(root: ParentNode): void {
  for (const picture of root.querySelectorAll("img")) {
    const address = picture.getAttribute("src");
    if (address === null || address === "") continue;
    if (picture.complete) {
      keepLaidOut(picture, address);
      continue;
    }
    const kept = picture.hasAttribute("height") ? undefined : heights.get(keyOf(address));
    if (kept !== undefined) picture.style.minHeight = `${kept}px`;
    const come = (): void => {
      picture.style.minHeight = "";
      keepLaidOut(picture, address);
    };
    picture.addEventListener("load", come, { once: true });
    picture.addEventListener("error", () => (picture.style.minHeight = ""), { once: true });
  }
}
