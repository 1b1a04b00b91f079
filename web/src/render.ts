// The frame in which one diagram is drawn when diagrams become pictures; empty for now.
import { installEmptyMenu } from "./menu";

installEmptyMenu();
const frame = document.getElementById("frame");
if (frame !== null) frame.dataset["ready"] = "true";
