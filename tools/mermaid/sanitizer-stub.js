// Stands in for the HTML sanitizer Mermaid imports: the checker only parses, it never
// puts markup into a page, and the real sanitizer needs a DOM.
const nothing = () => {};

const sanitizer = {
  version: 'zenip-stub',
  isSupported: true,
  removed: [],
  sanitize: (value) => String(value),
  addHook: nothing,
  removeHook: nothing,
  removeHooks: nothing,
  removeAllHooks: nothing,
  setConfig: nothing,
  clearConfig: nothing,
  isValidAttribute: () => true,
};

export default sanitizer;
