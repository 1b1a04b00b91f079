// Bundles the code colourer (entry.js with the pages' highlight.ts and the highlight.js
// the pages ship, both from web/) into one classic script, and writes the C++ source
// that places it in the program (from stored_script.cpp.in).
// Usage: node build.mjs OUT.js OUT.cpp
import {createHash} from 'node:crypto';
import {writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {bundleForEngine, writeStoredSource} from '../engine_script.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const web = join(here, '..', '..', 'web');
const [plain, source] = process.argv.slice(2);
if (!plain || !source) {
  console.error('usage: node build.mjs OUT.js OUT.cpp');
  process.exit(2);
}

const script = await bundleForEngine(web, join(here, 'entry.js'), {
  platform: 'neutral',
  mainFields: ['module', 'main'],
  nodePaths: [join(web, 'node_modules')],
});
writeFileSync(plain, script);
writeStoredSource(join(here, 'stored_script.cpp.in'), source, {
  '@ZENIP_HIGHLIGHT_SCRIPT@': plain,
  '@ZENIP_HIGHLIGHT_SHA256@': createHash('sha256').update(script).digest('hex'),
});
