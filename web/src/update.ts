// The desktop app's update window; empty for now.
import { installEmptyMenu } from "./menu";

installEmptyMenu();
const update = document.getElementById("update");
if (update !== null) update.dataset["ready"] = "true";
