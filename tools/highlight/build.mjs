// Bundles the code colourer (entry.js with the pages' highlight.ts and the highlight.js
// the pages ship, both from web/) into one classic script, and writes the C++ source
// that places it in the program (from stored_script.cpp.in).
// Usage: node build.mjs OUT.js OUT.cpp
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..', '..', 'web');
const [plain, source] = process.argv.slice(2);
if (!plain || !source) {
  console.error('usage: node build.mjs OUT.js OUT.cpp');
  process.exit(2);
}

let build;
try {
  ({build} = await import(pathToFileURL(join(web, 'node_modules', 'esbuild', 'lib', 'main.js')).href));
} catch {
  console.error(`the bundler is not installed in ${web}: run scripts/deps.sh (npm ci there)`);
  process.exit(1);
}

const result = await build({
  entryPoints: [join(here, 'entry.js')],
  bundle: true,
  format: 'iife',
  target: 'firefox102',
  platform: 'neutral',
  mainFields: ['module', 'main'],
  nodePaths: [join(web, 'node_modules')],
  minify: true,
  legalComments: 'none',
  write: false,
  logLevel: 'error',
});
const script = result.outputFiles[0].contents;
writeFileSync(plain, script);
const template = readFileSync(join(here, 'stored_script.cpp.in'), 'utf8');
writeFileSync(source, template.replaceAll('@ZENIP_HIGHLIGHT_SCRIPT@', plain)
                          .replaceAll('@ZENIP_HIGHLIGHT_SHA256@', createHash('sha256').update(script).digest('hex')));
