// Pages on a phone, a narrow window and a desktop window: nothing widens
// the page, the text keeps a readable size, the fixed furniture never sits
// on the text, and the footnote panel hides what passes behind it.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {openPage, phone, useDocumentPages, wholeDocuments} from './harness.mjs';


// Body text: reading size on a phone, the stylesheet's larger sizes (meant
// for projectors) above it.
const windows = [
  {name: 'a phone', mobile: true, viewport: phone.viewport, textPx: [16, 19]},
  {name: 'an 800px window', mobile: false, viewport: {width: 800, height: 900}, textPx: [30, 40]},
  {name: 'a 1280px window', mobile: false, viewport: {width: 1280, height: 800}, textPx: [24, 28]},
];

const session = useDocumentPages(wholeDocuments, {withPhone: true});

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

for (const window of windows) {
  describe(`on ${window.name}`, () => {
    for (const document of wholeDocuments) {
      test(`${document.name} fits, reads and keeps its text clear`, async () => {
        const context = window.mobile ? session.handset : session.desktop;
        const {page, record} =
            await openPage(context, session.pages.get(document.name), window.viewport);
        const [low, high] = window.textPx;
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
          pageWidth: window.viewport.width,
          windowWidth: window.viewport.width,
          textSizesOutOfRange: [],
        });
        assert.deepEqual(await page.evaluate(findCoveredText), []);
        assert.deepEqual(
            await footnotePanel(page), {opaque: true, rule: true, thirdOfWindowAtMost: true});
        assert.deepEqual(record.errors, []);
        await page.close();
      });
    }
  });
}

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
