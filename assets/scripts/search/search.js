/*
 * A collection's search. The program adds this script to the page that
 * carries the search: the cover of a collection of pages, with the text of
 * every section gzip-compressed in Base64 in place of the marker below, or
 * the one page of a combined collection, which searches its own text. The
 * index is made the first time the search box opens.
 */
import MiniSearch from 'minisearch';

const packedCorpus = 'QUIREL-PACKED-SEARCH';
const kMaxResults = 20;
const kSnippetWords = 14;

// The index, once asked for: made in chunks, so that the page answers while
// a long collection is read in.
let engine = null;
let passages = [];
let dialog = null;

// The sections' text: { pages: [[file, name], ...], passages: [[page, id, heading, text], ...] }.
// The browser decodes the Base64 itself, off the page's thread, as it reads
// a data: address.
async function unpackCorpus() {
  const packed = await fetch('data:application/gzip;base64,' + packedCorpus);
  const source = packed.body.pipeThrough(new DecompressionStream('gzip'));
  return JSON.parse(await new Response(source).text());
}

// The passages of this page's own text: what stands under each heading.
function pagePassages() {
  const passages = [];
  let section = document.title;
  let current = {id: '', heading: section, section, text: []};
  const content = document.querySelector('main .content');
  const walker = document.createTreeWalker(content, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode(node) {
      if (node.nodeType === Node.ELEMENT_NODE && node.matches('.notes, .cover, script, style, .katex-mathml')) {
        return NodeFilter.FILTER_REJECT;
      }
      return NodeFilter.FILTER_ACCEPT;
    },
  });
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      if (node.parentElement.closest('h1, h2, h3, h4, h5, h6') === null) current.text.push(node.data);
      continue;
    }
    if (/^H[1-6]$/.test(node.tagName) && node.id) {
      passages.push(current);
      if (node.tagName === 'H1') section = node.textContent.trim();
      current = {id: node.id, heading: node.textContent.trim(), section, text: []};
    }
  }
  passages.push(current);
  return passages.map((p) => ({...p, href: '#' + p.id, text: p.text.join(' ').replace(/\s+/g, ' ').trim()}));
}

async function documents() {
  if (packedCorpus === '') return pagePassages();
  const corpus = await unpackCorpus();
  return corpus.passages.map(([page, id, heading, text]) => {
    const [file, name] = corpus.pages[page];
    return {id: '', href: id ? `${file}#${id}` : file, heading: heading || name, section: name, text};
  });
}

async function buildEngine() {
  passages = (await documents()).filter((doc) => doc.text !== '' || doc.heading !== '');
  const search = new MiniSearch({
    idField: 'key',
    fields: ['heading', 'text'],
    searchOptions: {boost: {heading: 2}, prefix: true, fuzzy: 0.2, combineWith: 'AND'},
  });
  await search.addAllAsync(passages.map((doc, key) => ({key, heading: doc.heading, text: doc.text})),
                           {chunkSize: 200});
  return search;
}

// A few words of the passage around the first word searched for.
function snippet(text, terms) {
  const words = text.split(' ');
  const lower = words.map((word) => word.toLowerCase());
  const at = Math.max(0, lower.findIndex((word) => terms.some((term) => word.includes(term))));
  const start = Math.max(0, at - 4);
  const shown = words.slice(start, start + kSnippetWords).join(' ');
  return (start > 0 ? '… ' : '') + shown + (start + kSnippetWords < words.length ? ' …' : '');
}

async function showResults(list, input, button) {
  const query = input.value;
  if (query.trim() === '') {
    list.replaceChildren();
    return;
  }
  list.setAttribute('aria-busy', 'true');
  engine ??= buildEngine();
  const search = await engine;
  list.removeAttribute('aria-busy');
  // A later keystroke has its own turn.
  if (input.value !== query) return;
  list.replaceChildren();
  const results = search.search(query).slice(0, kMaxResults);
  if (results.length === 0) {
    const none = document.createElement('li');
    none.className = 'search-none';
    none.textContent = button.dataset.noMatches;
    list.append(none);
    return;
  }
  for (const {id, terms} of results) {
    const result = passages[id];
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = result.href;
    const where = document.createElement('strong');
    where.textContent = result.heading === result.section ? result.section : `${result.section} › ${result.heading}`;
    const words = document.createElement('span');
    words.textContent = snippet(result.text, terms);
    link.append(where, words);
    // A match on this page scrolls there; the box is in the way.
    link.addEventListener('click', () => dialog.close());
    item.append(link);
    list.append(item);
  }
}

function makeDialog(button) {
  const box = document.createElement('dialog');
  box.id = 'search';
  box.setAttribute('aria-label', button.getAttribute('aria-label'));
  const input = document.createElement('input');
  input.type = 'search';
  input.setAttribute('aria-label', button.getAttribute('aria-label'));
  input.placeholder = button.getAttribute('aria-label');
  const list = document.createElement('ol');
  list.className = 'search-results';
  list.setAttribute('aria-live', 'polite');
  input.addEventListener('input', () => showResults(list, input, button));
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') list.querySelector('a')?.click();
  });
  // A click on the backdrop, outside the box, closes it.
  box.addEventListener('click', (event) => {
    if (event.target === box) box.close();
  });
  box.append(input, list);
  document.body.append(box);
  return box;
}

function showSearch() {
  const button = document.getElementById('btnSearch');
  if (button === null) return;
  dialog ??= makeDialog(button);
  if (!dialog.open) dialog.showModal();
  dialog.querySelector('input').focus();
  // After the box is shown: reading a long collection's text takes a moment.
  setTimeout(() => {
    engine ??= buildEngine();
  }, 0);
}

window.showSearch = showSearch;
// Section pages open the search here, with "#search" after the address.
if (location.hash === '#search') {
  history.replaceState(null, '', location.pathname + location.search);
  window.addEventListener('load', showSearch);
}
