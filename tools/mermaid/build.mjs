// Bundles Mermaid with our entry into one classic script and writes it gzip-compressed,
// with the C++ source that places it in the program (from stored_script.cpp.in).
// Usage: node build.mjs OUT.js.gz OUT.cpp [OUT.js]
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const [packed, source, plain] = process.argv.slice(2);
if (!packed || !source) {
  console.error('usage: node build.mjs OUT.js.gz OUT.cpp [OUT.js]');
  process.exit(2);
}

let build;
try {
  ({build} = await import('esbuild'));
} catch {
  console.error(`the bundler is not installed in ${here}: run scripts/deps.sh (npm ci there)`);
  process.exit(1);
}

const result = await build({
  entryPoints: [join(here, 'entry.js')],
  bundle: true,
  format: 'iife',
  target: 'firefox102',
  platform: 'browser',
  minify: true,
  legalComments: 'none',
  write: false,
  logLevel: 'error',
});
const script = result.outputFiles[0].contents;
const compressed = gzipSync(script, {level: 9});
writeFileSync(packed, compressed);
const template = readFileSync(join(here, 'stored_script.cpp.in'), 'utf8');
writeFileSync(source, template.replaceAll('@ZENIP_MERMAID_PACKED@', packed)
                          .replaceAll('@ZENIP_MERMAID_SHA256@', createHash('sha256').update(compressed).digest('hex')));
if (plain) writeFileSync(plain, script);
