// A copy of a picture with the human's marks drawn in, sent along with a comment on
// regions of it so that an agent sees the marks without the page: the picture drawn
// at its own size, each region framed (a point ringed), uploaded as a PNG under the
// picture's name with "-marked.png" in place of its extension.
import type { Attachment, Region } from "../generated/records";
import { upload } from "./upload";

export function markedName(source: string): string {
  const path = new URL(source, window.location.href).pathname;
  const file = decodeURIComponent(path.slice(path.lastIndexOf("/") + 1)) || "picture";
  const dot = file.lastIndexOf(".");
  return `${dot > 0 ? file.slice(0, dot) : file}-marked.png`;
}

function loaded(source: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.addEventListener("load", () => resolve(image), { once: true });
    image.addEventListener("error", () => reject(new Error("the picture did not load for its marked copy")), { once: true });
    image.src = source;
  });
}

export async function uploadMarkedCopy(source: string, regions: Region[]): Promise<Attachment> {
  const image = await loaded(source);
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d");
  if (context === null) throw new Error("this browser draws no marked copy");
  context.drawImage(image, 0, 0);
  context.strokeStyle = "#e00000";
  context.lineWidth = Math.max(2, Math.round(Math.min(canvas.width, canvas.height) / 150));
  for (const region of regions) {
    const x = region.x * canvas.width;
    const y = region.y * canvas.height;
    context.beginPath();
    if (region.w == null || region.h == null) {
      context.arc(x, y, context.lineWidth * 4, 0, 2 * Math.PI);
    } else {
      context.rect(x, y, region.w * canvas.width, region.h * canvas.height);
    }
    context.stroke();
  }
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (blob === null) throw new Error("the marked copy of the picture could not be made");
  return upload(new File([blob], markedName(source), { type: "image/png" }), () => undefined);
}
