// The examples where quirel renders differently from the reference, each
// with the reason. Keep the list short: a difference a reader would call
// broken is a fault to fix, not an entry here.
const reasons = {
  'a block between --- lines at the top is front matter': ['commonmark 96', 'commonmark 98'],
  'asterisks inside a word stay text': [
    'commonmark 355', 'commonmark 356', 'commonmark 370', 'commonmark 381', 'commonmark 396',
    'commonmark 411', 'commonmark 415', 'commonmark 416', 'commonmark 417', 'commonmark 429',
  ],
  'bare web and e-mail addresses become links': [
    'commonmark 602', 'commonmark 606', 'commonmark 608', 'commonmark 611', 'commonmark 612',
  ],
  'elements that would take over the page (script, style, textarea, ...) are written as text': [
    'commonmark 170', 'commonmark 171', 'commonmark 172', 'commonmark 173', 'commonmark 176',
    'commonmark 178',
  ],
  // The Markdown parser Debian 12 ships (cmark-gfm 0.29.0.gfm.6) predates
  // GitHub's later xmpp: autolinks.
  'parser: xmpp: addresses are not links': ['gfm 634', 'gfm 635'],
};

export const dialect = new Map(
  Object.entries(reasons).flatMap(([reason, names]) => names.map((name) => [name, reason])));
