// What the scripts the program runs in its embedded engine share in their bundling:
// esbuild (loaded from the given package folder's node_modules) bundles an entry into
// one minified classic script for the engine's language level, and the C++ source that
// places a written script in the program is its template with the names filled in.
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

// The bundled script's bytes; exits with a message when esbuild is not installed there.
export async function bundleForEngine(packageFolder, entry, options = {}) {
  let build;
  try {
    ({build} = await import(pathToFileURL(join(packageFolder, 'node_modules', 'esbuild', 'lib', 'main.js')).href));
  } catch {
    console.error(`the bundler is not installed in ${packageFolder}: run scripts/deps.sh (npm ci there)`);
    process.exit(1);
  }
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    format: 'iife',
    target: 'firefox102',
    minify: true,
    legalComments: 'none',
    write: false,
    logLevel: 'error',
    ...options,
  });
  return result.outputFiles[0].contents;
}

// Writes `template` to `source` with each name of `values` replaced by its value.
export function writeStoredSource(template, source, values) {
  let text = readFileSync(template, 'utf8');
  for (const [name, value] of Object.entries(values)) text = text.replaceAll(name, value);
  writeFileSync(source, text);
}
