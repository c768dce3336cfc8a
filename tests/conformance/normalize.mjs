// Turns a page's content and a reference rendering into one canonical text,
// so that two renderings compare equal exactly when a reader would see the
// same document. What quirel adds on purpose is set aside first: heading ids,
// link targets, class names, highlighting spans, speaker notes, the metadata
// block, the figure around an image that stands alone and the scrolling box
// around a table.
import {parse, parseFragment} from 'parse5';

const blockElements = new Set([
  'address', 'article', 'aside', 'blockquote', 'body', 'dd', 'details', 'div', 'dl', 'dt',
  'fieldset', 'figcaption', 'figure', 'footer', 'form', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6',
  'header', 'hr', 'li', 'main', 'menu', 'nav', 'ol', 'p', 'pre', 'section', 'summary', 'table',
  'tbody', 'td', 'tfoot', 'th', 'thead', 'tr', 'ul', 'template', '#document-fragment',
]);

const isElement = (node) => node.tagName !== undefined;
const isText = (node) => node.nodeName === '#text';
const attribute = (node, name) => node.attrs?.find((a) => a.name === name)?.value;
const hasClass = (node, name) => (attribute(node, 'class') ?? '').split(/\s+/).includes(name);

function textContent(node) {
  if (isText(node)) return node.value;
  return (node.childNodes ?? []).map(textContent).join('');
}

// Addresses as a browser reads them: percent-encoding and raw characters
// are the same address.
function canonicalUrl(url) {
  try {
    return encodeURI(decodeURI(url));
  } catch {
    return url;
  }
}

function canonicalAttributes(node, ours) {
  const kept = [];
  for (const {name, value} of node.attrs ?? []) {
    if (name === 'class' || name === 'target' || name === 'rel') continue;
    if (name.startsWith('aria-')) continue;
    if (name === 'id' && /^h[1-6]$/.test(node.tagName)) continue;
    if (name === 'lang' && node.tagName === 'code') continue;
    if (name === 'src' && ours && value.startsWith('data:')) continue;
    if (name === 'align') {
      kept.push(['style', `text-align: ${value}`]);
    } else if (name === 'href' || name === 'src') {
      kept.push([name, canonicalUrl(value)]);
    } else {
      kept.push([name, value]);
    }
  }
  return kept.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
}

// Our additions, taken out or reduced to the reference's markup.
function setAside(nodes) {
  const out = [];
  for (const node of nodes) {
    if (node.nodeName === '#comment') continue;
    if (isElement(node) && (hasClass(node, 'notes') || hasClass(node, 'frontmatter'))) continue;
    if (isElement(node) && node.tagName === 'div' && hasClass(node, 'table-box')) {
      out.push(...setAside(node.childNodes));
      continue;
    }
    if (isElement(node) && node.tagName === 'figure') {
      const image = node.childNodes.find((c) => isElement(c) && c.tagName === 'img');
      if (image) {
        out.push({...node, tagName: 'p', nodeName: 'p', attrs: [], childNodes: [image]});
        continue;
      }
    }
    out.push(node);
  }
  return out;
}

const escapeText = (text) => text.replaceAll('&', '&amp;').replaceAll('<', '&lt;');
const escapeValue = (text) => text.replaceAll('&', '&amp;').replaceAll('"', '&quot;');

// The tags and texts of a subtree in document order; an element is a block
// when its edges end a line, and a forced line break counts as one.
function tokens(node, ours, out) {
  for (const child of setAside(node.content ? node.content.childNodes : node.childNodes ?? [])) {
    if (isText(child)) {
      out.push({text: child.value});
      continue;
    }
    if (!isElement(child)) continue;
    const tag = child.tagName;
    const attrs = canonicalAttributes(child, ours)
      .map(([name, value]) => ` ${name}="${escapeValue(value)}"`)
      .join('');
    const block = blockElements.has(tag) || tag === 'br';
    if (tag === 'pre') {
      // Highlighting adds spans and colours; the code is what counts.
      const code = textContent(child).replace(/\n$/, '');
      out.push({block: true, html: `<pre>${JSON.stringify(code)}</pre>`});
      continue;
    }
    const start = out.length;
    out.push({block, html: `<${tag}${attrs}>`});
    tokens(child, ours, out);
    // An empty paragraph shows nothing.
    if (tag === 'p' && out.slice(start + 1).every((t) => t.text !== undefined && !t.text.trim())) {
      out.length = start;
      continue;
    }
    out.push({block, html: `</${tag}>`});
  }
  return out;
}

// White space as a browser shows it: runs collapse into one blank, across
// inline tags too, and none shows at the start or end of a line. A blank
// that shows is written just before the next thing that shows.
function collapse(list) {
  let html = '';
  let lineStart = true;
  let pendingBlank = false;
  const shows = (piece) => {
    if (pendingBlank && !lineStart) html += ' ';
    pendingBlank = false;
    html += piece;
    lineStart = false;
  };
  for (const token of list) {
    if (token.text !== undefined) {
      for (const part of token.text.split(/([ \t\n\r\f]+)/)) {
        if (!part) continue;
        if (/^[ \t\n\r\f]+$/.test(part)) {
          pendingBlank = true;
        } else {
          shows(escapeText(part));
        }
      }
    } else if (token.block) {
      html += token.html;
      lineStart = true;
      pendingBlank = false;
    } else if (/^<(img|input)\b/.test(token.html)) {
      shows(token.html);
    } else {
      html += token.html;
    }
  }
  return html;
}

function findContent(node) {
  if (isElement(node) && node.tagName === 'div' && hasClass(node, 'content')) return node;
  for (const child of node.childNodes ?? []) {
    const found = findContent(child);
    if (found) return found;
  }
  return null;
}

// The canonical text of what a page shows in its content area.
export function normalizePage(html) {
  const content = findContent(parse(html));
  if (!content) throw new Error('the page has no content area');
  return collapse(tokens(content, true, []));
}

// The canonical text of a reference rendering (an HTML fragment).
export function normalizeReference(html) {
  return collapse(tokens(parseFragment(html), false, []));
}
