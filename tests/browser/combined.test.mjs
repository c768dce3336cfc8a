// A collection bound into one page: each section keeps its own appendix, the
// page-level one goes, and footnotes are found by their section-qualified ids.
// Read page by page, the keys [ and ] lead from section to section. Its
// search lists the sections that hold a word, from file:// with no network:
// the cover of separated pages carries the text of every section, a section
// page's "/" opens the cover's search, and the combined page searches its
// own text.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {join} from 'node:path';

import {
  bindFixture,
  bindSeparatedFixture,
  launchBrowser,
  makeWorkspace,
  openPage,
  phone,
  scrollToMiddle,
} from './harness.mjs';

let workspace;
let context;
let combinedPage;
let separatedFolder;

before(async () => {
  workspace = makeWorkspace();
  combinedPage = bindFixture(workspace, 'collection', 'combined');
  separatedFolder = bindSeparatedFixture(workspace, 'collection');
  context = await launchBrowser(workspace);
});

after(async () => {
  await context?.close();
  workspace?.remove();
});

describe('combined page', () => {
  test('loses its page-level appendix and keeps one per section', async () => {
    const {page, record} = await openPage(context, combinedPage);
    const appendices = await page.evaluate(
        () => ({
          pageLevel: document.getElementById('endnotes') !== null,
          sections: [...document.querySelectorAll('.content .endnotes')].map(
              (appendix) => [...appendix.querySelectorAll('li')].map((item) => item.dataset.note),
              ),
        }));
    assert.deepEqual(appendices, {
      pageLevel: false,
      sections: [['footnote-1-1', 'footnote-1-2'], ['footnote-2-1']],
    });
    assert.deepEqual(record.errors, []);
    assert.deepEqual(record.outside, []);
    await page.close();
  });

  test('shows a section\'s footnote beside its reference, labelled as in the text', async () => {
    const {page, record} = await openPage(context, combinedPage);
    await scrollToMiddle(page, 'a.footnote-link[data-id="2-1"]');
    await page.waitForFunction(() => {
      const shown = [...document.querySelectorAll('.footnotes li')].filter(
          (item) => !item.classList.contains('invisible'),
      );
      return shown.length === 1 && shown[0].dataset.note === 'footnote-2-1';
    });
    const label = await page.locator('.footnotes [data-note="footnote-2-1"]')
                      .evaluate((item) => getComputedStyle(item, '::before').content);
    assert.equal(label, '"1"');
    assert.deepEqual(record.warnings, []);
    assert.deepEqual(record.errors, []);
    await page.close();
  });

  test('cover links lead to their sections on the page', async () => {
    const {page, record} = await openPage(context, combinedPage);
    const links = await page.$$eval('.cover ol a', (anchors) => anchors.map((a) => a.getAttribute('href')));
    assert.deepEqual(links, ['#north-harbour', '#south-harbour']);
    await page.click('.cover ol a[href="#south-harbour"]');
    await page.waitForFunction(() => {
      const box = document.getElementById('south-harbour').getBoundingClientRect();
      return window.scrollY > 0 && Math.abs(box.top) < window.innerHeight / 2;
    }, null, {timeout: 10_000});
    assert.deepEqual(record.errors, []);
    await page.close();
  });

  test('printing paginates every section, each with its own appendix', async () => {
    const {page, record} = await openPage(context, combinedPage);
    await page.evaluate(() => printDocument());
    await page.waitForSelector('.pagedjs_page', {timeout: 30_000});
    await page.waitForFunction(() => window.PagedPolyfill && document.querySelectorAll('.pagedjs_page').length > 0);
    // The page on which each section's first heading and appendix land.
    const placement = await page.evaluate(() => {
      const pageOf = (element) => element?.closest('.pagedjs_page')?.dataset.pageNumber ?? null;
      return {
        north: pageOf(document.querySelector('.pagedjs_page #north-harbour')),
        south: pageOf(document.querySelector('.pagedjs_page #south-harbour')),
        appendices: [...document.querySelectorAll('.pagedjs_page .content .endnotes')].map(pageOf),
      };
    });
    assert.ok(placement.north !== null, 'the first section is on a page');
    assert.ok(placement.south !== null, 'the second section is on a page');
    const north = Number(placement.north);
    const south = Number(placement.south);
    assert.ok(south > north, JSON.stringify(placement));
    // An appendix may run over two pages; each section has one after its heading.
    const appendixPages = placement.appendices.map(Number);
    assert.ok(appendixPages.some((p) => p >= north && p < south), JSON.stringify(placement));
    assert.ok(appendixPages.some((p) => p >= south), JSON.stringify(placement));
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});

describe('moving through the book', () => {
  test('[ and ] lead from page to page, the cover before the first section', async () => {
    const {page, record} = await openPage(context, join(separatedFolder, 'index.html'));
    const visited = [];
    for (const key of [']', ']', ']', '[', '[']) {
      // ] on the last page goes nowhere: no page loads.
      await Promise.all([page.waitForEvent('load', {timeout: 3000}), page.keyboard.press(key)])
          .catch(() => {});
      visited.push(page.url().split('/').pop());
    }
    assert.deepEqual(visited, [
      '01_north.html', '02_south.html', '02_south.html', '01_north.html', 'index.html',
    ]);
    assert.deepEqual(record.errors, []);
    await page.close();
  });

  test('the contents of a section page list the whole book and lead to its pages', async () => {
    const {page, record} = await openPage(context, join(separatedFolder, '01_north.html'));
    const entries = await page.evaluate(
        () => [...document.querySelectorAll('.toc a')].map((entry) => entry.getAttribute('href')));
    assert.equal(entries[0], '#north-harbour');
    assert.equal(entries.at(-1), '02_south.html');
    await Promise.all([page.waitForEvent('load'), page.click('.toc a[href="02_south.html"]')]);
    assert.equal(page.url().split('/').pop(), '02_south.html');
    assert.deepEqual(record.errors, []);
    await page.close();
  });

  test('on one page, ] and [ scroll from section to section', async () => {
    const {page, record} = await openPage(context, combinedPage, {width: 1280, height: 500});
    const top = (id) => page.evaluate(
        (id) => Math.round(document.getElementById(id).getBoundingClientRect().top), id);
    await page.keyboard.press(']');
    await page.waitForFunction(() => Math.abs(
        document.querySelector('.content h1#north-harbour').getBoundingClientRect().top) <= 2);
    await page.keyboard.press(']');
    await page.waitForFunction(() => Math.abs(
        document.querySelector('.content h1#south-harbour').getBoundingClientRect().top) <= 2);
    assert.ok((await top('north-harbour')) < 0);
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});

async function search(page, words) {
  await page.keyboard.press('/');
  const box = page.locator('#search input');
  await box.waitFor({state: 'visible'});
  await box.fill(words);
  await page.locator('#search .search-results li').first().waitFor();
  return page.locator('#search .search-results li').allTextContents();
}

describe('search', () => {
  test('on the cover lists the section and heading that hold a word', async () => {
    const {page, record} = await openPage(context, join(separatedFolder, 'index.html'));
    const results = await search(page, 'sill gate');
    assert.equal(results.length, 1, results.join('\n'));
    assert.match(results[0], /South harbour › The sill/);
    assert.match(results[0], /sill gate opens/);
    assert.equal(await page.locator('#search a').first().getAttribute('href'), '02_south.html#the-sill');

    assert.deepEqual(await search(page, 'zeppelin'), ['No matches']);
    assert.deepEqual(record.errors, []);
    assert.deepEqual(record.outside, []);
    await page.close();
  });

  test('from a section page leads to the cover\'s search, and a match back to its heading', async () => {
    const {page, record} = await openPage(context, join(separatedFolder, '01_north.html'));
    await page.keyboard.press('/');
    await page.waitForURL(/index\.html$/);
    const box = page.locator('#search input');
    await box.waitFor({state: 'visible'});
    await box.fill('bilge');
    await page.locator('#search .search-results a').first().waitFor();
    await box.press('Enter');
    await page.waitForURL(/01_north\.html#moorings$/);
    assert.deepEqual(record.errors, []);
    assert.deepEqual(record.outside, []);
    await page.close();
  });

  test('on the combined page finds words in its own sections, at phone width too', async () => {
    for (const viewport of [undefined, phone.viewport]) {
      const {page, record} = await openPage(context, combinedPage, viewport);
      const results = await search(page, 'neap');
      assert.equal(results.length, 1, results.join('\n'));
      assert.match(results[0], /North harbour/);
      const href = await page.locator('#search a').first().getAttribute('href');
      await page.locator('#search a').first().click();
      assert.equal(await page.locator('#search').evaluate((box) => box.open), false);
      assert.ok(href.startsWith('#'), href);
      assert.deepEqual(record.errors, []);
      await page.close();
    }
  });
});
