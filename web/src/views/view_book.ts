// The templates of the book shown, as its outline last named them: a page made from a
// view without a `template` of its own starts from the book's first one.
import type { BookOutline } from "../generated/records";

let templates: string[] = [];

export function viewBookShown(book: BookOutline): void {
  templates = (book.templates ?? []).map((template) => template.id);
}

export const firstTemplate = (): string | undefined => templates[0];
