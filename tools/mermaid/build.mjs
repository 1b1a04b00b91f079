// Bundles Mermaid with our entry into one classic script and writes it gzip-compressed,
// with the C++ source that places it in the program (from stored_script.cpp.in).
// Usage: node build.mjs OUT.js.gz OUT.cpp [OUT.js]
import {createHash} from 'node:crypto';
import {writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {gzipSync} from 'node:zlib';

import {bundleForEngine, writeStoredSource} from '../engine_script.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [packed, source, plain] = process.argv.slice(2);
if (!packed || !source) {
  console.error('usage: node build.mjs OUT.js.gz OUT.cpp [OUT.js]');
  process.exit(2);
}

const script = await bundleForEngine(here, join(here, 'entry.js'), {platform: 'browser'});
const compressed = gzipSync(script, {level: 9});
writeFileSync(packed, compressed);
writeStoredSource(join(here, 'stored_script.cpp.in'), source, {
  '@ZENIP_MERMAID_PACKED@': packed,
  '@ZENIP_MERMAID_SHA256@': createHash('sha256').update(compressed).digest('hex'),
});
if (plain) writeFileSync(plain, script);
