// The desktop app's update window; empty for now.
const update = document.getElementById("update");
if (update !== null) update.dataset["ready"] = "true";
