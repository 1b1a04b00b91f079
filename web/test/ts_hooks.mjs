// Lets Node run the pages' TypeScript modules in the unit tests, without a bundle: a
// module a .ts file names without its extension is found as its .ts file, and a .ts
// file is stripped of its types by the TypeScript compiler the build checks with.
import { existsSync } from "node:fs";
import { readFile } from "node:fs/promises";
import process from "node:process";
import { URL, fileURLToPath, pathToFileURL } from "node:url";
import ts from "typescript";

const relative = /^\.{1,2}\//;
// The generated modules lie in the build folder, as the bundler finds them (vite.config.ts).
const generated = /^(?:\.\.?\/)+generated\/(records|events)$/;
const types = process.env["ZENIP_WEB_TYPES"] ?? fileURLToPath(new URL("../../build/web-types", import.meta.url));
const withExtension = /\.[cm]?[jt]s$/;

export async function resolve(specifier, context, next) {
  const parent = context.parentURL;
  const made = generated.exec(specifier);
  if (made !== null) return { url: pathToFileURL(`${types}/generated/${made[1]}.ts`).href, shortCircuit: true };
  if (parent?.endsWith(".ts") && relative.test(specifier) && !withExtension.test(specifier)) {
    const url = new URL(`${specifier}.ts`, parent);
    if (existsSync(fileURLToPath(url))) return { url: url.href, shortCircuit: true };
  }
  return next(specifier, context);
}

export async function load(url, context, next) {
  if (!url.endsWith(".ts")) return next(url, context);
  const fileName = fileURLToPath(url);
  const { outputText } = ts.transpileModule(await readFile(fileName, "utf8"), {
    fileName,
    compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext, isolatedModules: true },
  });
  return { format: "module", source: outputText, shortCircuit: true };
}
