// The checker's entry: `ZenipMermaid.check(text)` resolves to {ok: true, diagramType}
// when Mermaid parses the text, else to {ok: false, message}. It never rejects for a
// diagram's fault, so a rejection always means the engine itself went wrong.
import './prelude.js';
import mermaid from 'mermaid';

const describe = (thrown) =>
  String(thrown !== null && thrown !== undefined && thrown.message !== undefined && thrown.message !== null
             ? thrown.message
             : thrown);

globalThis.ZenipMermaid = {
  async check(text) {
    try {
      const parsed = await mermaid.parse(text);
      return {ok: true, diagramType: parsed.diagramType};
    } catch (thrown) {
      return {ok: false, message: describe(thrown)};
    }
  },
};
