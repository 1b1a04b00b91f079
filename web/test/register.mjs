// Loaded first by `npm test` (node --import): the pages' .ts modules run as they are.
import { register } from "node:module";

register("./ts_hooks.mjs", import.meta.url);
