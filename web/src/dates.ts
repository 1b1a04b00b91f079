// Times as the reader writes them: in the browser's language, not one fixed form.
export function localTime(stamp: string): string {
  const date = new Date(stamp);
  if (Number.isNaN(date.getTime())) return stamp;
  return new Intl.DateTimeFormat(navigator.languages, { dateStyle: "medium", timeStyle: "short" }).format(date);
}

// The time of day alone, hours and minutes, in the browser's language.
export function localClock(date: Date): string {
  return date.toLocaleTimeString(navigator.languages, { hour: "2-digit", minute: "2-digit" });
}
