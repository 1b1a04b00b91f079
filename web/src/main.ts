// The application shell: connects to the server and shows that it was greeted.
import { openChannel } from "./channel";

const status = document.getElementById("connection");

function setConnection(state: string, text: string): void {
  if (status === null) return;
  status.dataset["state"] = state;
  status.textContent = text;
}

openChannel({
  onHello(hello) {
    const version = hello.status["version"];
    setConnection("connected", typeof version === "string" ? `hello from zenip ${version}` : "hello");
  },
  onShow(show) {
    document.body.dataset["document"] = show.document_id;
  },
  onClose() {
    setConnection("closed", "disconnected");
  },
});
