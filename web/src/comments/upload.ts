// Attaching a file to a message: its bytes go as they are to POST /api/attachments with
// its name in the query; the answer's `result` is the stored attachment. XHR, not
// fetch, because the human watches the upload's progress.
import type { Attachment } from "../generated/records";

export interface UploadProgress {
  loaded: number;
  total: number;
}

// The name a pasted picture without one is sent under.
export const pastedName = "pasted.png";

function refusal(status: number, text: string): string {
  try {
    const answer = JSON.parse(text) as { error?: { message?: string } };
    if (answer.error?.message !== undefined) return answer.error.message;
  } catch {
    // a plain-text refusal of the server's readers
  }
  if (status === 413) return "the file is larger than the server takes (64 MiB)";
  return text.trim() === "" ? `the server refused the upload (${status})` : text.trim();
}

export function upload(file: File, onProgress: (progress: UploadProgress) => void): Promise<Attachment> {
  return new Promise((resolve, reject) => {
    const name = file.name === "" ? pastedName : file.name;
    const request = new XMLHttpRequest();
    request.open("POST", `/api/attachments?name=${encodeURIComponent(name)}`);
    request.setRequestHeader("content-type", file.type === "" ? "application/octet-stream" : file.type);
    request.upload.addEventListener("progress", (event) => {
      if (event.lengthComputable) onProgress({ loaded: event.loaded, total: event.total });
    });
    request.addEventListener("load", () => {
      if (request.status === 200) {
        try {
          resolve((JSON.parse(request.responseText) as { result: Attachment }).result);
          return;
        } catch {
          reject(new Error("the server's answer to the upload was no attachment"));
          return;
        }
      }
      reject(new Error(refusal(request.status, request.responseText)));
    });
    request.addEventListener("error", () => reject(new Error("the upload did not reach the server")));
    request.send(file);
  });
}
