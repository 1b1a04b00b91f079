// Build tool: draws the desktop app's icon, a white Z on a blue rounded square, and
// writes it as the freedesktop icon theme wants it (hicolor/<n>x<n>/apps/zenip.png for
// each size, hicolor/scalable/apps/zenip.svg), and the C++ source that holds the PNGs
// the app gives every window that sets no icon of its own.
// Usage: node make-icons.mjs OUT_FOLDER OUT.cpp
import {existsSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {deflateSync} from 'node:zlib';

const [folder, source] = process.argv.slice(2);
if (!folder || !source) {
  console.error('usage: node make-icons.mjs OUT_FOLDER OUT.cpp');
  process.exit(2);
}

// The theme's sizes, and those the window manager picks from for a window.
const themeSizes = [16, 22, 24, 32, 48, 64, 128, 256, 512];
const windowSizes = [16, 24, 32, 48, 64, 128, 256];

// The drawing in shares of the icon's side: the square, its corner radius, its two
// colours from top to bottom, and the Z as one outline.
const square = {inset: 0.0625, radius: 0.19, top: [0x3b, 0x82, 0xf6], bottom: [0x1d, 0x4e, 0xd8]};
const letter = [
  [0.28, 0.25], [0.72, 0.25], [0.72, 0.36], [0.43, 0.64], [0.72, 0.64],
  [0.72, 0.75], [0.28, 0.75], [0.28, 0.64], [0.57, 0.36], [0.28, 0.36],
];

function inSquare(x, y) {
  const lo = square.inset, hi = 1 - square.inset, r = square.radius;
  if (x < lo || x > hi || y < lo || y > hi) return false;
  const cx = Math.min(Math.max(x, lo + r), hi - r), cy = Math.min(Math.max(y, lo + r), hi - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

function inLetter(x, y) {
  let inside = false;
  for (let i = 0, j = letter.length - 1; i < letter.length; j = i++) {
    const [xi, yi] = letter[i], [xj, yj] = letter[j];
    if ((yi > y) !== (yj > y) && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// RGBA pixels of the icon at `size`, each pixel the mean of 4 by 4 samples.
function draw(size) {
  const pixels = Buffer.alloc(size * size * 4);
  const samples = 4;
  for (let py = 0; py < size; ++py) {
    for (let px = 0; px < size; ++px) {
      let covered = 0, white = 0;
      for (let sy = 0; sy < samples; ++sy) {
        for (let sx = 0; sx < samples; ++sx) {
          const x = (px + (sx + 0.5) / samples) / size, y = (py + (sy + 0.5) / samples) / size;
          if (!inSquare(x, y)) continue;
          ++covered;
          if (inLetter(x, y)) ++white;
        }
      }
      const at = (py * size + px) * 4;
      if (covered === 0) continue;
      const t = py / Math.max(1, size - 1);
      for (let c = 0; c < 3; ++c) {
        const blue = square.top[c] + (square.bottom[c] - square.top[c]) * t;
        pixels[at + c] = Math.round((blue * (covered - white) + 255 * white) / covered);
      }
      pixels[at + 3] = Math.round((255 * covered) / (samples * samples));
    }
  }
  return pixels;
}

const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
function png(size) {
  const pixels = draw(size);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) pixels.copy(rows, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits a channel, RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(rows, {level: 9})), chunk('IEND', Buffer.alloc(0)),
  ]);
}

function svg() {
  const side = 512, at = (share) => +(share * side).toFixed(2);
  const lo = at(square.inset), width = at(1 - 2 * square.inset), r = at(square.radius);
  const hex = (rgb) => '#' + rgb.map((c) => c.toString(16).padStart(2, '0')).join('');
  const points = letter.map(([x, y]) => `${at(x)},${at(y)}`).join(' ');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${side}" height="${side}" viewBox="0 0 ${side} ${side}">
  <defs><linearGradient id="blue" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="${hex(square.top)}"/><stop offset="1" stop-color="${hex(square.bottom)}"/>
  </linearGradient></defs>
  <rect x="${lo}" y="${lo}" width="${width}" height="${width}" rx="${r}" fill="url(#blue)"/>
  <polygon points="${points}" fill="#ffffff"/>
</svg>
`;
}

// Writes only what changed, so a rebuild leaves the files and their times alone.
function put(path, bytes) {
  if (existsSync(path) && Buffer.compare(readFileSync(path), Buffer.from(bytes)) === 0) return;
  writeFileSync(path, bytes);
}

const made = new Map();
for (const size of themeSizes) {
  const dir = join(folder, 'hicolor', `${size}x${size}`, 'apps');
  mkdirSync(dir, {recursive: true});
  made.set(size, png(size));
  put(join(dir, 'zenip.png'), made.get(size));
}
mkdirSync(join(folder, 'hicolor', 'scalable', 'apps'), {recursive: true});
put(join(folder, 'hicolor', 'scalable', 'apps', 'zenip.svg'), svg());

const arrays = windowSizes.map((size) => {
  const bytes = Array.from(made.get(size) ?? png(size), (b) => String(b));
  const lines = [];
  for (let i = 0; i < bytes.length; i += 24) lines.push(bytes.slice(i, i + 24).join(',') + ',');
  return `const unsigned char icon_${size}[] = {\n${lines.join('\n')}\n};`;
});
const list = windowSizes.map((size) => `    {reinterpret_cast<const char*>(icon_${size}), sizeof icon_${size}},`);
put(source, `// Generated by tools/make-icons.mjs.
#include <string_view>
#include <vector>

namespace zenip::app_shell {
namespace {
${arrays.join('\n')}
}  // namespace
// The app's icon as PNG files, smallest first.
extern const std::vector<std::string_view> app_icon_pngs{
${list.join('\n')}
};
}  // namespace zenip::app_shell
`);
