// Heights the browser laid something out at, kept in this browser under keys of the
// caller's making, for the next drawing to reserve that room before it is laid out
// (diagram_sizes.ts, views/part_heights.ts). Bounded; the oldest heights go first. A
// browser without storage keeps them for the page shown alone.
export class KeptHeights {
  private heights: Map<string, number> | undefined;
  private writing = false;

  constructor(
    private readonly storageKey: string,
    private readonly keptAtMost: number,
  ) {}

  private all(): Map<string, number> {
    if (this.heights !== undefined) return this.heights;
    const heights = new Map<string, number>();
    this.heights = heights;
    try {
      const stored: unknown = JSON.parse(window.localStorage.getItem(this.storageKey) ?? "[]");
      if (Array.isArray(stored)) {
        for (const entry of stored) {
          if (Array.isArray(entry) && typeof entry[0] === "string" && typeof entry[1] === "number") heights.set(entry[0], entry[1]);
        }
      }
    } catch {
      // Unreadable storage: nothing kept.
    }
    return heights;
  }

  get(key: string): number | undefined {
    return this.all().get(key);
  }

  // Kept, and written a moment later with the other heights noted meanwhile.
  keep(key: string, height: number): void {
    if (!this.note(key, height)) return;
    // The heights of one page are written together.
    if (this.writing) return;
    this.writing = true;
    setTimeout(() => {
      this.writing = false;
      this.save();
    }, 0);
  }

  // Kept and written at once: the page is going.
  keepNow(key: string, height: number): void {
    if (this.note(key, height)) this.save();
  }

  private note(key: string, height: number): boolean {
    if (!(height > 0)) return false;
    const all = this.all();
    if (all.get(key) === height) return false;
    all.delete(key);
    all.set(key, height);
    for (const oldest of all.keys()) {
      if (all.size <= this.keptAtMost) break;
      all.delete(oldest);
    }
    return true;
  }

  private save(): void {
    try {
      window.localStorage.setItem(this.storageKey, JSON.stringify([...this.all()]));
    } catch {
      // Full or refused storage: the heights stay for this page only.
    }
  }
}
