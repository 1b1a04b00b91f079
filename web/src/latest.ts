// Only the latest answer counts. The server answers calls side by side, so the answer to
// a request asked first may arrive after the answer to one asked later; and what the
// human does meanwhile (closing a panel, going to another page) can make an answer on
// its way mean nothing any more. A `Latest` numbers the requests of one kind: after
// each await the request asks its check, and draws or keeps its answer only while the
// check holds, so an older answer never replaces a newer one.

// Whether the request it was given for still counts.
export type Current = () => boolean;

export class Latest {
  private turn = 0;

  // A new request of this kind: every one begun before it stops counting.
  begin(): Current {
    this.turn += 1;
    return this.watch();
  }

  // A check that holds until the next request of this kind begins or the context moves,
  // without itself overtaking the requests on their way.
  watch(): Current {
    const mine = this.turn;
    return () => mine === this.turn;
  }

  // The context moved: no request begun or watched before counts any more.
  invalidate(): void {
    this.turn += 1;
  }
}
