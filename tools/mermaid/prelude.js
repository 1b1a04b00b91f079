// Globals Mermaid expects from a browser, set before any Mermaid code runs. The
// checker's engine is a bare JavaScript engine: no DOM, no console, no encoders.

const silent = () => {};
globalThis.console = {log: silent, debug: silent, info: silent, warn: silent, error: silent, trace: silent};

globalThis.window = {CSS: {supports: () => true}};

class Utf8Encoder {
  get encoding() {
    return 'utf-8';
  }

  encode(value) {
    const text = value === undefined || value === null ? '' : String(value);
    const bytes = [];
    for (let i = 0; i < text.length; i++) {
      let code = text.charCodeAt(i);
      if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length) {
        const low = text.charCodeAt(i + 1);
        if (low >= 0xdc00 && low <= 0xdfff) {
          code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
          i++;
        }
      }
      if (code < 0x80) {
        bytes.push(code);
      } else if (code < 0x800) {
        bytes.push(0xc0 | (code >> 6), 0x80 | (code & 0x3f));
      } else if (code < 0x10000) {
        bytes.push(0xe0 | (code >> 12), 0x80 | ((code >> 6) & 0x3f), 0x80 | (code & 0x3f));
      } else {
        bytes.push(0xf0 | (code >> 18), 0x80 | ((code >> 12) & 0x3f), 0x80 | ((code >> 6) & 0x3f),
                   0x80 | (code & 0x3f));
      }
    }
    return new Uint8Array(bytes);
  }
}

class Utf8Decoder {
  get encoding() {
    return 'utf-8';
  }

  decode(input) {
    if (input === undefined || input === null) return '';
    let bytes;
    if (input instanceof Uint8Array) {
      bytes = input;
    } else {
      bytes = new Uint8Array(input.buffer !== undefined ? input.buffer : input);
    }
    let text = '';
    let i = 0;
    while (i < bytes.length) {
      const lead = bytes[i];
      let code;
      if (lead < 0x80) {
        code = lead;
        i += 1;
      } else if (lead < 0xe0) {
        code = ((lead & 0x1f) << 6) | (bytes[i + 1] & 0x3f);
        i += 2;
      } else if (lead < 0xf0) {
        code = ((lead & 0x0f) << 12) | ((bytes[i + 1] & 0x3f) << 6) | (bytes[i + 2] & 0x3f);
        i += 3;
      } else {
        code = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3f) << 12) | ((bytes[i + 2] & 0x3f) << 6) |
               (bytes[i + 3] & 0x3f);
        i += 4;
      }
      text += String.fromCodePoint(code);
    }
    return text;
  }
}

globalThis.TextEncoder = Utf8Encoder;
globalThis.TextDecoder = Utf8Decoder;

// A deep copy in which an object met again becomes its first copy, so cycles survive.
globalThis.structuredClone = (value) => {
  const copies = new Map();
  const copy = (item) => {
    if (item === null || typeof item !== 'object') return item;
    if (copies.has(item)) return copies.get(item);
    if (item instanceof Date) return new Date(item.getTime());
    if (item instanceof RegExp) return new RegExp(item.source, item.flags);
    if (Array.isArray(item)) {
      const out = [];
      copies.set(item, out);
      for (const element of item) out.push(copy(element));
      return out;
    }
    if (item instanceof Map) {
      const out = new Map();
      copies.set(item, out);
      for (const [key, element] of item) out.set(copy(key), copy(element));
      return out;
    }
    if (item instanceof Set) {
      const out = new Set();
      copies.set(item, out);
      for (const element of item) out.add(copy(element));
      return out;
    }
    const out = {};
    copies.set(item, out);
    for (const key of Object.keys(item)) out[key] = copy(item[key]);
    return out;
  };
  return copy(value);
};
