// The code colourer's entry: the pages' own colouring (web/src/highlight.ts, the same
// highlight.js and grammars) run on a stand-in for the block's <code> element, so that
// what the server draws is what the pages would draw. The engine has no DOM: the
// stand-in holds what highlight.js and the pages read and write of an element.
//
// `ZenipHighlight.colour(request)`: `request` is JSON {codeClass, preClass, text} (the
// code element's and its <pre>'s class attributes, the code's text); resolves to JSON
// {className, html} (the code element's class attribute and inner HTML once coloured),
// or to "" when the pages would leave the block as it is.
import {highlightCode} from '../../web/src/highlight.ts';

const silent = () => {};
globalThis.console = {log: silent, debug: silent, info: silent, warn: silent, error: silent, trace: silent};

// The ordered set of an element's classes (as the DOM's class list keeps it): read from
// the attribute split at ASCII white space, written back joined by single spaces.
class ClassList {
  constructor(element) {
    this.element = element;
  }
  tokens() {
    const seen = [];
    for (const token of this.element.className.split(/[\t\n\f\r ]+/)) {
      if (token !== '' && !seen.includes(token)) seen.push(token);
    }
    return seen;
  }
  add(token) {
    const tokens = this.tokens();
    if (!tokens.includes(token)) tokens.push(token);
    this.element.className = tokens.join(' ');
  }
  contains(token) {
    return this.tokens().includes(token);
  }
  [Symbol.iterator]() {
    return this.tokens()[Symbol.iterator]();
  }
}

function codeElement(codeClass, preClass, text) {
  const element = {
    className: codeClass,
    parentNode: {className: preClass},
    isConnected: true,
    dataset: {},
    children: [],
    textContent: text,
    innerHTML: undefined,
  };
  element.classList = new ClassList(element);
  return element;
}

globalThis.ZenipHighlight = {
  async colour(request) {
    const {codeClass, preClass, text} = JSON.parse(request);
    const code = codeElement(String(codeClass), String(preClass), String(text));
    // The highlighter reads the language from the classes by a pattern of its own and
    // looks it up among the grammars loaded so far, which here are more than a tab that
    // has just opened has: only where it reads the word the pages read (`c++` it reads
    // as `c`) does it find the grammar that the tab has loaded too.
    const word = [...code.classList].find((name) => name.startsWith('language-'));
    const read = /\blang(?:uage)?-([\w-]+)\b/i.exec(`${code.className} ${preClass}`);
    const first = (word ?? '').slice('language-'.length).split(',')[0].trim().toLowerCase();
    if (read === null || read[1].toLowerCase() !== first) return '';
    await highlightCode(code);
    if (code.dataset.highlighted !== 'yes' || typeof code.innerHTML !== 'string') return '';
    return JSON.stringify({className: code.className, html: code.innerHTML});
  },
};
