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

let engine = null;
let dialog = null;

// The sections' text: { pages: [[file, name], ...], passages: [[page, id, heading, text], ...] }.
async function unpackCorpus() {
  const bytes = Uint8Array.from(atob(packedCorpus), (c) => c.charCodeAt(0));
  const source = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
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
  const docs = (await documents()).filter((doc) => doc.text !== '' || doc.heading !== '');
  const search = new MiniSearch({
    idField: 'key',
    fields: ['heading', 'text'],
    storeFields: ['href', 'heading', 'section', 'text'],
    searchOptions: {boost: {heading: 2}, prefix: true, fuzzy: 0.2, combineWith: 'AND'},
  });
  search.addAll(docs.map((doc, key) => ({...doc, key})));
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

function showResults(list, query, button) {
  list.replaceChildren();
  if (query.trim() === '') return;
  const results = engine.search(query).slice(0, kMaxResults);
  if (results.length === 0) {
    const none = document.createElement('li');
    none.className = 'search-none';
    none.textContent = button.dataset.noMatches;
    list.append(none);
    return;
  }
  for (const result of results) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = result.href;
    const where = document.createElement('strong');
    where.textContent = result.heading === result.section ? result.section : `${result.section} › ${result.heading}`;
    const words = document.createElement('span');
    words.textContent = snippet(result.text, result.terms);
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
  input.addEventListener('input', () => showResults(list, input.value, button));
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

async function showSearch() {
  const button = document.getElementById('btnSearch');
  if (button === null) return;
  engine ??= await buildEngine();
  dialog ??= makeDialog(button);
  if (!dialog.open) dialog.showModal();
  dialog.querySelector('input').focus();
}

window.showSearch = showSearch;
// Section pages open the search here, with "#search" after the address.
if (location.hash === '#search') {
  history.replaceState(null, '', location.pathname + location.search);
  window.addEventListener('load', showSearch);
}
