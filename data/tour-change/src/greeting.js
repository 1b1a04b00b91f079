// Greets a person in any one of four languages.
const words = { en: "Hello", de: "Hallo", fr: "Bonjour", es: "Hola" };

export function greet(name, language = "en") {
  const word = words[language] ?? words.en;
  const who = (name ?? "").trim();
  if (who === "") return `${word}!`;
  return `${word}, ${who}!`;
}
