// While the reader scrolls, the table of contents follows the heading in view
// and the footnote panel shows the footnotes whose references are in view.
import assert from 'node:assert/strict';
import {beforeEach, describe, test} from 'node:test';

import {openPage, scrollToMiddle, scrollToTop, useArticlePage} from './harness.mjs';

const session = useArticlePage();
let page;
let record;
let context;
let articlePage;

beforeEach(() => {
  ({page, record} = session);
  ({context, articlePage} = session);
});

// The table of contents as the reader sees it: shown entries, current one.
async function tocState() {
  return page.evaluate(() => {
    const entries = [...document.querySelectorAll('.toc > *')];
    return {
      shown: entries.filter((e) => getComputedStyle(e).display !== 'none')
                 .map((e) => e.textContent.trim()),
      current: entries.filter((e) => e.classList.contains('current-heading')).map((e) => e.id),
    };
  });
}

async function waitForCurrent(tocId) {
  await page.waitForFunction(
      (id) => document.querySelector('.toc .current-heading')?.id === id,
      tocId,
      {timeout: 15_000},
  );
}

describe('table of contents', () => {
  test('at load only the title and the chapters are listed', async () => {
    const toc = await tocState();
    assert.deepEqual(toc.shown, ['Field Notes on Tides', 'Moon and sun', 'Reading a tide table']);
  });

  // Once scrolling stops, the mark is on the last heading whose top has passed
  // the upper tenth of the window, whatever the observers saw on the way.
  test('after a jump the mark is on the heading at the top', async () => {
    await page.keyboard.press('End');
    await waitForCurrent('toc-reading-a-tide-table');
    await page.keyboard.press('Home');
    await waitForCurrent('toc-moon-and-sun');
    await scrollToMiddle(page, '#reading-a-tide-table');
    await waitForCurrent('toc-neap-tides');
  });

  test('reaching a chapter marks it and lists its sections only', async () => {
    await scrollToTop(page, '#reading-a-tide-table');
    await waitForCurrent('toc-reading-a-tide-table');
    assert.deepEqual(await tocState(), {
      shown: [
        'Field Notes on Tides', 'Moon and sun', 'Reading a tide table', 'Chart datum', 'Corrections'
      ],
      current: ['toc-reading-a-tide-table'],
    });

    await scrollToTop(page, '#moon-and-sun');
    await waitForCurrent('toc-moon-and-sun');
    assert.deepEqual(await tocState(), {
      shown: [
        'Field Notes on Tides', 'Moon and sun', 'Spring tides', 'Neap tides', 'Reading a tide table'
      ],
      current: ['toc-moon-and-sun'],
    });
  });

  test('reaching a section moves the mark and keeps the listed sections', async () => {
    await scrollToTop(page, '#reading-a-tide-table');
    await waitForCurrent('toc-reading-a-tide-table');
    await scrollToTop(page, '#corrections');
    await waitForCurrent('toc-corrections');
    const toc = await tocState();
    assert.deepEqual(toc.current, ['toc-corrections']);
    assert.ok(
        toc.shown.includes('Chart datum') && !toc.shown.includes('Spring tides'), toc.shown.join());
  });

  test('on a small window the chapter in view is marked too', async () => {
    const small = await openPage(context, articlePage, {width: 800, height: 900});
    try {
      await scrollToTop(small.page, '#reading-a-tide-table');
      await small.page.waitForFunction(
          () => document.querySelector('.toc .current-heading')?.id === 'toc-reading-a-tide-table',
          null, {timeout: 15_000});
      assert.deepEqual(small.record.errors, []);
    } finally {
      await small.page.close();
    }
  });

  test('h4 headings are neither listed nor tracked', async () => {
    await scrollToTop(page, '#corrections');
    await waitForCurrent('toc-corrections');
    await scrollToTop(page, '#barometric-pressure');
    // Give the observers a moment to report, then check nothing changed.
    await page.waitForTimeout(300);
    const toc = await tocState();
    assert.deepEqual(toc.current, ['toc-corrections']);
    assert.ok(!toc.shown.includes('Barometric pressure'));
  });

  test('a list taller than its panel scrolls to keep the current entry in view', async () => {
    const short = await openPage(context, articlePage, {width: 1400, height: 400});
    await scrollToTop(short.page, '#reading-a-tide-table');
    await short.page.waitForFunction(
        () => document.querySelector('.toc .current-heading')?.id === 'toc-reading-a-tide-table');
    await scrollToTop(short.page, '#corrections');
    await short.page.waitForFunction(
        () => document.querySelector('.toc .current-heading')?.id === 'toc-corrections');
    const view = await short.page.evaluate(() => {
      const toc = document.querySelector('.toc');
      const panel = toc.getBoundingClientRect();
      const entry = document.getElementById('toc-corrections').getBoundingClientRect();
      return {
        overflows: toc.scrollHeight > toc.clientHeight,
        entryInPanel: entry.top >= panel.top && entry.bottom <= panel.bottom,
      };
    });
    assert.deepEqual(view, {overflows: true, entryInPanel: true});
    assert.deepEqual(short.record.errors, []);
    await short.page.close();
  });

  test('clicking an entry scrolls smoothly to its heading', async () => {
    await page.click('#toc-reading-a-tide-table');
    await page.waitForFunction(() => {
      const box = document.getElementById('reading-a-tide-table').getBoundingClientRect();
      return Math.abs(box.top) < 2;
    });
    await waitForCurrent('toc-reading-a-tide-table');
  });

  test('an unknown anchor warns and stays put', async () => {
    const before = await page.evaluate(() => window.scrollY);
    await page.evaluate(() => goToHeading('no-such-heading'));
    assert.deepEqual(record.warnings, ['could not find heading with anchor no-such-heading']);
    assert.equal(await page.evaluate(() => window.scrollY), before);
  });
});

describe('footnote panel', () => {
  // Which panel items are shown, by their number label.
  async function shownFootnotes() {
    return page.evaluate(
        () => [...document.querySelectorAll('.footnotes li')]
                  .filter((item) => getComputedStyle(item).display !== 'none')
                  .map((item) => `${item.dataset.footnoteId}: ${item.textContent.trim()}`),
    );
  }

  // Waits until exactly the expected items are shown: a count alone would
  // pass while the previous footnote is still up.
  async function waitForShown(expected) {
    await page.waitForFunction(
        (labels) => {
          const shown =
              [...document.querySelectorAll('.footnotes li')]
                  .filter((item) => !item.classList.contains('invisible'))
                  .map((item) => `${item.dataset.footnoteId}: ${item.textContent.trim()}`);
          return JSON.stringify(shown) === JSON.stringify(labels);
        },
        expected,
        {timeout: 15_000},
    );
    assert.deepEqual(await shownFootnotes(), expected);
  }

  test('nothing shows while no reference is in view', async () => {
    await waitForShown([]);
  });

  test('a footnote shows while its reference is in view and hides after', async () => {
    await scrollToMiddle(page, 'a.footnote-link[data-id="1"]');
    await waitForShown(['1: The moon\'s pull is about twice the sun\'s.']);

    await scrollToMiddle(page, 'a.footnote-link[data-id="2"]');
    await waitForShown(['2: Tables are published a year ahead.']);

    await scrollToMiddle(page, '#field-notes-on-tides');
    await waitForShown([]);
  });

  test('the page keeps its own appendix with every footnote', async () => {
    const appendix = await page.locator('#endnotes li').allTextContents();
    assert.equal(appendix.length, 2);
    assert.equal(appendix[1].trim(), 'Tables are published a year ahead.');
  });
});
