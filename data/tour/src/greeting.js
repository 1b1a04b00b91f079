// Greets a person in one of three languages.
const words = { en: "Hello", de: "Hallo", fr: "Bonjour" };

export function greet(name, language = "en") {
  return `${words[language]}, ${name}!`;
}
