// Pages at every width from a small phone to a large screen: nothing widens
// the page, the text keeps a readable size, headings keep their words whole,
// every column of a table and every code line can be scrolled to, the fixed
// furniture never sits on the text, and the footnote panel hides what passes
// behind it. The column and the type only grow with the window, and zooming
// in never makes text smaller.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {openPage, phone, renderFixture, useDocumentPages, wholeDocuments} from './harness.mjs';

// The small phones take the phone's browser (touch, dense pixels); 601 and
// 999 are just past and before a breakpoint of earlier layouts.
const windows = [
  {width: 320, height: 640, mobile: true},
  {width: 390, height: phone.viewport.height, mobile: true},
  {width: 601, height: 900, mobile: false},
  {width: 800, height: 900, mobile: false},
  {width: 999, height: 800, mobile: false},
  {width: 1280, height: 800, mobile: false},
  {width: 2560, height: 1440, mobile: false},
];

// Body text, in CSS pixels, at every width.
const textPx = [16, 28];

const documents = [
  ...wholeDocuments,
  {name: 'the wide content', make: (ws) => renderFixture(ws, 'wide-content.md')},
];

const session = useDocumentPages(documents, {withPhone: true});

// Walks the page a half window at a time and lists every place where a fixed
// element (the footnote panel aside, which is meant to lie over the text)
// overlaps a text element. Text inside a box that scrolls sideways counts
// only where the box shows it.
function findCoveredText() {
  const textSelector =
      'p, li, dt, dd, th, td, pre, h1, h2, h3, h4, h5, h6, figcaption, img, blockquote';
  const texts = [...document.querySelectorAll('.content')].flatMap(
      (content) => [...content.querySelectorAll(textSelector)]);
  const fixed = [...document.querySelectorAll('body *')].filter((element) => {
    const style = getComputedStyle(element);
    return style.position === 'fixed' && !element.closest('.footnotes') &&
        element.getClientRects().length > 0;
  });
  const visibleBox = (element) => {
    let box = element.getBoundingClientRect();
    for (let up = element.parentElement; up !== null; up = up.parentElement) {
      if (getComputedStyle(up).overflowX !== 'visible') {
        const clip = up.getBoundingClientRect();
        box = {
          left: Math.max(box.left, clip.left),
          right: Math.min(box.right, clip.right),
          top: box.top,
          bottom: box.bottom,
        };
      }
    }
    return box;
  };
  const overlaps = (a, b) =>
      a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  const found = new Set();
  const end = document.documentElement.scrollHeight - innerHeight;
  for (let y = 0; y <= end + innerHeight / 2; y += innerHeight / 2) {
    window.scrollTo({top: Math.min(y, end), behavior: 'instant'});
    for (const furniture of fixed) {
      const box = furniture.getBoundingClientRect();
      for (const text of texts) {
        if (text.getClientRects().length > 0 && overlaps(box, visibleBox(text))) {
          const name = furniture.id || furniture.className || furniture.tagName;
          found.add(`${name} over ${text.tagName} "${text.textContent.trim().slice(0, 30)}"`);
        }
      }
    }
  }
  window.scrollTo({top: 0, behavior: 'instant'});
  return [...found];
}

// Brings the first footnote reference into view and describes the panel item
// that shows: whether an opaque box of the panel holds it, whether the panel
// has a top rule, and how much of the window the panel takes.
async function footnotePanel(page) {
  await page.locator('.content .footnote-link').first().evaluate(
      (link) => link.scrollIntoView({block: 'center', behavior: 'instant'}));
  await page.waitForSelector('.footnotes li:not(.invisible)');
  return page.evaluate(() => {
    const panel = document.querySelector('.footnotes');
    const item = panel.querySelector('li:not(.invisible)').getBoundingClientRect();
    let opaque = false;
    let rule = false;
    let height = 0;
    for (let box = panel.querySelector('li:not(.invisible)'); box !== panel.parentElement;
         box = box.parentElement) {
      const style = getComputedStyle(box);
      const area = box.getBoundingClientRect();
      const alpha = style.backgroundColor.startsWith('rgba') ?
          parseFloat(style.backgroundColor.split(',')[3]) :
          1;
      if (style.backgroundColor !== 'transparent' && alpha === 1 && area.top <= item.top &&
          area.bottom >= item.bottom && area.left <= item.left && area.right >= item.right) {
        opaque = true;
      }
      rule ||= parseFloat(style.borderTopWidth) >= 1 && style.borderTopStyle !== 'none';
      height = Math.max(height, Math.min(area.bottom, innerHeight) - Math.max(area.top, 0));
    }
    return {opaque, rule, thirdOfWindowAtMost: height <= innerHeight / 3 + 1};
  });
}

// Every word of a shown heading that breaks across lines or reaches past the
// heading's edge, and every word of ordinary length (a dozen letters or
// fewer) that breaks in a contents entry, whose narrow panel may have to
// break a longer one. A break after a hyphen or a dash is fine.
function brokenHeadingWords() {
  const shown = (element) => element.getClientRects().length > 0;
  const toc = document.querySelector('.toc');
  const entries = toc !== null && shown(toc) ? [...toc.children].filter(shown) : [];
  const found = [];
  const check = (element, isEntry) => {
    const edges = element.getBoundingClientRect();
    const words = [];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      for (const word of node.data.matchAll(/[^\s\-\u2010-\u2014]+/g)) {
        words.push({node, word});
      }
    }
    for (const {node, word} of words) {
      const range = document.createRange();
      range.setStart(node, word.index);
      range.setEnd(node, word.index + word[0].length);
      const rows = new Set(
          [...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
      const box = range.getBoundingClientRect();
      const broken = isEntry ?
          rows.size > 1 && [...word[0]].length <= 12 :
          rows.size > 1 || box.right > edges.right + 1 || box.left < edges.left - 1;
      if (broken) {
        found.push(`${isEntry ? 'contents ' : ''}${element.tagName} "${word[0]}"`);
      }
    }
  };
  for (const heading of document.querySelectorAll('.content :is(h1, h2, h3, h4, h5, h6)')) {
    if (shown(heading)) {
      check(heading, false);
    }
  }
  for (const entry of entries) {
    check(entry, true);
  }
  return found;
}

// What a reader cannot reach: a table column or code line that ends past
// what its box shows or scrolls to, a box that reaches out of the window, a
// code line wrapped onto a second row, and code set larger than the text.
function unreachableContent() {
  const found = [];
  const windowRight = document.documentElement.clientWidth;
  const textSize = parseFloat(getComputedStyle(document.querySelector('.content > p')).fontSize);
  const boxes = document.querySelectorAll('.content .table-box, .content pre');
  for (const box of boxes) {
    if (box.getClientRects().length === 0) {
      continue;
    }
    const frame = box.getBoundingClientRect();
    const name = box.tagName === 'PRE' ? 'code' : 'table';
    if (frame.left < -1 || frame.right > windowRight + 1) {
      found.push(`${name} box out of the window`);
    }
    const scrolls = ['auto', 'scroll'].includes(getComputedStyle(box).overflowX);
    const reach = scrolls ? box.scrollWidth : box.clientWidth;
    const ends = box.tagName === 'PRE' ? box.querySelectorAll('code > span > span') :
                                         box.querySelectorAll('tr:first-child > *');
    for (const end of ends) {
      const right = end.getBoundingClientRect().right - frame.left - box.clientLeft + box.scrollLeft;
      if (right > reach + 1) {
        found.push(`${name}: "${end.textContent.trim().slice(0, 20)}" out of reach`);
      }
    }
    if (box.tagName === 'PRE') {
      const style = getComputedStyle(box.querySelector('code') ?? box);
      if (parseFloat(style.fontSize) > textSize) {
        found.push(`code at ${style.fontSize} over text at ${textSize}px`);
      }
      for (const line of ends) {
        if (line.getBoundingClientRect().height > 1.5 * parseFloat(getComputedStyle(line).lineHeight)) {
          found.push(`code line "${line.textContent.trim().slice(0, 20)}" wrapped`);
        }
      }
    }
  }
  return found;
}

// List items left narrower than four of their letters' widths by the
// indentation of the lists around them.
function crampedListItems() {
  return [...document.querySelectorAll('.content li')]
      .filter((item) => item.getClientRects().length > 0 &&
                  item.getBoundingClientRect().width < 4 * parseFloat(getComputedStyle(item).fontSize))
      .map((item) => item.firstChild.textContent.trim().slice(0, 20));
}

for (const window of windows) {
  describe(`at ${window.width}px`, () => {
    for (const document of documents) {
      test(`${document.name} fits, reads and keeps its text clear`, async () => {
        const context = window.mobile ? session.handset : session.desktop;
        const {page, record} = await openPage(
            context, session.pages.get(document.name), {width: window.width, height: window.height});
        await page.evaluate(() => document.fonts.ready);
        const [low, high] = textPx;
        const layout = await page.evaluate(([low, high]) => {
          const sizes = [...document.querySelectorAll('.content > p')].map(
              (p) => parseFloat(getComputedStyle(p).fontSize));
          return {
            pageWidth: document.documentElement.scrollWidth,
            windowWidth: innerWidth,
            textSizesOutOfRange: sizes.filter((size) => size < low || size > high),
          };
        }, [low, high]);
        assert.deepEqual(layout, {
          pageWidth: window.width,
          windowWidth: window.width,
          textSizesOutOfRange: [],
        });
        assert.deepEqual(await page.evaluate(brokenHeadingWords), []);
        assert.deepEqual(await page.evaluate(unreachableContent), []);
        assert.deepEqual(await page.evaluate(crampedListItems), []);
        assert.deepEqual(await page.evaluate(findCoveredText), []);
        if (await page.locator('.content .footnote-link').count() > 0) {
          assert.deepEqual(
              await footnotePanel(page), {opaque: true, rule: true, thirdOfWindowAtMost: true});
        }
        assert.deepEqual(record.errors, []);
        await page.close();
      });
    }
  });
}

// The sizes that must never fall while the window grows: the column's
// width and the text's size; and for zooming, every kind of text as the
// reader sees it (CSS pixels times the zoom factor).
function measure() {
  const size = (selector) => {
    const element = document.querySelector(selector);
    return element === null ? null : parseFloat(getComputedStyle(element).fontSize);
  };
  return {
    column: document.querySelector('main').getBoundingClientRect().width,
    text: size('.content > p'),
    h1: size('.content h1'),
    h2: size('.content h2'),
    h3: size('.content h3'),
    code: size('.content pre code'),
    cell: size('.content td'),
    item: size('.content li'),
  };
}

// Each step of `values` against the one before, listing those where the
// named quantity fell.
function falls(values, keys, label) {
  const found = [];
  for (let i = 1; i < values.length; ++i) {
    for (const key of keys) {
      if (values[i].sizes[key] < values[i - 1].sizes[key] - 0.01) {
        found.push(`${key}: ${values[i - 1].sizes[key]} at ${label(values[i - 1])}, ` +
                   `${values[i].sizes[key]} at ${label(values[i])}`);
      }
    }
  }
  return found;
}

describe('the column and the type', () => {
  test('never narrow or shrink as the window grows', async () => {
    const widths = [320, 390, 599, 600, 601, 799, 800, 801, 999, 1000, 1001, 1280, 1920, 2560];
    const {page, record} = await openPage(session.desktop, session.pages.get('the demo talk'));
    const values = [];
    for (const width of widths) {
      await page.setViewportSize({width, height: 800});
      values.push({width, sizes: await page.evaluate(measure)});
    }
    assert.deepEqual(falls(values, ['column', 'text'], (v) => `${v.width}px`), []);
    assert.deepEqual(record.errors, []);
    await page.close();
  });

  // Zooming by z shows the page in a window z times narrower, z times larger.
  // (A heading with a word wider than the column is the one exception: it
  // must shrink or break, and it shrinks.)
  test('never look smaller when the reader zooms in', async () => {
    const {page, record} = await openPage(session.desktop, session.pages.get('the demo talk'));
    const values = [];
    for (const zoom of [1, 1.25, 1.5, 2, 2.5, 3, 4]) {
      await page.setViewportSize({width: Math.round(1280 / zoom), height: Math.round(800 / zoom)});
      const sizes = await page.evaluate(measure);
      for (const key of Object.keys(sizes)) {
        sizes[key] *= zoom;
      }
      values.push({zoom, sizes});
    }
    assert.deepEqual(
        falls(values, ['text', 'h1', 'h2', 'h3', 'code', 'cell', 'item'], (v) => `${v.zoom * 100}%`), []);
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});

describe('code blocks', () => {
  test('a tab is four columns wide', async () => {
    const {page, record} = await openPage(session.desktop, session.pages.get('the wide content'));
    const starts = await page.evaluate(() => {
      const code = [...document.querySelectorAll('pre')].find(
          (pre) => pre.textContent.includes('indented by one tab'));
      const walker = document.createTreeWalker(code, NodeFilter.SHOW_TEXT);
      const found = {};
      for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
        const at = node.data.indexOf('indented');
        if (at >= 0) {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + 1);
          found[node.data.startsWith('\t') ? 'tab' : 'spaces'] = range.getBoundingClientRect().left;
        }
      }
      return found;
    });
    assert.ok(Math.abs(starts.tab - starts.spaces) < 0.5, JSON.stringify(starts));
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});

describe('contents on a phone', () => {
  test('wait behind their button, open over the page and close on a jump', async () => {
    const {page, record} =
        await openPage(session.handset, session.pages.get('the demo talk'), phone.viewport);
    const tocShown = () => page.locator('.toc').isVisible();
    assert.equal(await tocShown(), false);
    await page.locator('#btnContents').tap();
    assert.equal(await tocShown(), true);
    assert.equal(await page.getAttribute('#btnContents', 'aria-expanded'), 'true');
    await page.locator('#toc-what-goes-in').tap();
    await page.waitForFunction(
        () => Math.abs(document.getElementById('what-goes-in').getBoundingClientRect().top) < 2);
    assert.equal(await tocShown(), false);
    assert.equal(await page.getAttribute('#btnContents', 'aria-expanded'), 'false');
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});
