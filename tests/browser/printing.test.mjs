// The print button lays the page out in pages (A4 unless the paper setting
// says otherwise) with the paged-media polyfill, adding what was written on
// the board and leaving the speaker notes off paper unless asked for.
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {beforeEach, describe, test} from 'node:test';

import {launchBrowser, makeWorkspace, openPage, renderFixture, useArticlePage} from './harness.mjs';

const session = useArticlePage();
let page;
let record;

beforeEach(() => {
  ({page, record} = session);
});

// Writes on the board, closes it and prints; resolves once the polyfill has
// laid out every page.
async function printWithBoard(text) {
  if (text !== null) {
    await page.keyboard.press('b');
    await page.keyboard.type(text);
    await page.keyboard.press('Escape');
  }
  // The page carries the polyfill packed; the listener goes on as soon as it
  // is unpacked, before the print button's own call goes on to lay out.
  await page.evaluate(() => {
    window.printLaidOut = loadPagedPolyfill().then(() => new Promise((resolve) => {
      window.PagedPolyfill.on('rendered', resolve);
    }));
  });
  await page.click('#btnPrint');
  await page.evaluate(() => window.printLaidOut);
}

// 1mm in CSS pixels.
const mm = 96 / 25.4;

describe('printing', () => {
  test('lays the page out on A4 pages', async () => {
    await printWithBoard(null);
    const sizes = await page.$$eval(
        '.pagedjs_page',
        (pages) => pages.map((p) => {
          const box = p.getBoundingClientRect();
          return [box.width, box.height];
        }),
    );
    assert.ok(sizes.length >= 3, `only ${sizes.length} pages`);
    for (const [width, height] of sizes) {
      assert.ok(Math.abs(width - 210 * mm) < 2, `page width ${width}px`);
      assert.ok(Math.abs(height - 297 * mm) < 2, `page height ${height}px`);
    }
  });

  test('each chapter starts a page and the panels stay off paper', async () => {
    await printWithBoard(null);
    const layout = await page.evaluate(() => {
      const pageOf = (selector) => {
        const element = document.querySelector(`.pagedjs_pages ${selector}`);
        return element?.closest('.pagedjs_page')?.dataset.pageNumber ?? null;
      };
      const shown = (selector) => [...document.querySelectorAll(`.pagedjs_pages ${selector}`)].some(
          (element) => getComputedStyle(element).display !== 'none',
      );
      return {
        title: pageOf('#field-notes-on-tides'),
        firstChapter: pageOf('#moon-and-sun'),
        itsSection: pageOf('#spring-tides'),
        secondChapter: pageOf('#reading-a-tide-table'),
        notesShown: shown('div.notes'),
        descriptionShown: shown('.frontmatter p.notes'),
        tocShown: shown('.toc'),
        panelShown: shown('.footnotes'),
        buttonsShown: shown('.button-holder'),
        appendixShown: shown('#endnotes'),
        boardNotesShown: shown('#board-notes'),
      };
    });
    assert.deepEqual(layout, {
      title: '1',
      firstChapter: '2',
      itsSection: '2',
      secondChapter: '3',
      // The speaker's notes stay off paper unless the page was made to print them.
      notesShown: false,
      descriptionShown: true,
      tocShown: false,
      panelShown: false,
      buttonsShown: false,
      appendixShown: true,
      // Nothing was written on the board, so no empty "Notes" page.
      boardNotesShown: false,
    });
  });

  test('the board\'s text prints under Notes exactly as typed', async () => {
    const typed = '  Ask about the sill gate\nthen the moorings  ';
    await printWithBoard(typed);
    const notes = await page.evaluate(() => {
      const content = [...document.querySelectorAll('.pagedjs_pages #board-content')];
      // A block the polyfill splits across pages keeps its id only as data-id.
      return content.map((element) => {
        const block = element.closest('#board-notes, [data-id="board-notes"]');
        return {
          text: element.textContent,
          tag: element.tagName,
          heading: block.querySelector('h2').textContent,
          shown: getComputedStyle(block).display !== 'none' && element.checkVisibility(),
        };
      });
    });
    assert.deepEqual(notes, [{text: typed, tag: 'PRE', heading: 'Notes', shown: true}]);
  });

  const blankBoards = [
    {name: 'an empty board', text: null},
    {name: 'a board of white space only', text: '   \n  '},
  ];
  for (const {name, text} of blankBoards) {
    test(`${name} adds nothing`, async () => {
      await printWithBoard(text);
      assert.equal(await page.locator('#board-content').count(), 0);
    });
  }

  test('the polyfill is unpacked only when the reader prints', async () => {
    assert.equal(await page.evaluate(() => window.PagedPolyfill), undefined);
    await page.click('#btnPrint');
    await page.waitForSelector('.pagedjs_page', {timeout: 30_000});
    assert.equal(await page.evaluate(() => typeof window.PagedPolyfill.preview), 'function');
  });

  test('without the polyfill it reports and leaves the page alone', async () => {
    await page.evaluate(async () => {
      window.loadPagedPolyfill = undefined;
      await printDocument();
    });
    assert.deepEqual(record.errors, ['console: could not find paged polyfill!']);
    record.errors.length = 0;
    assert.equal(await page.locator('.pagedjs_page').count(), 0);
  });
});

describe('printing a page made with --with-notes', () => {
  test('prints the speaker notes and heads every page with the title', async () => {
    const workspace = makeWorkspace();
    const context = await launchBrowser(workspace);
    try {
      const {page, record} =
          await openPage(context, renderFixture(workspace, 'article.md', ['--with-notes']));
      await page.evaluate(() => printDocument());
      const printed = await page.evaluate(() => ({
        notesShown: [...document.querySelectorAll('.pagedjs_pages div.notes')].some(
            (element) => getComputedStyle(element).display !== 'none'),
        runningTitles: [...document.querySelectorAll('.pagedjs_margin-top-right')].map(
            (box) => getComputedStyle(box.querySelector('.pagedjs_margin-content'), '::after')
                .content),
      }));
      assert.equal(printed.notesShown, true);
      assert.ok(printed.runningTitles.length >= 3, `${printed.runningTitles.length} pages`);
      for (const title of printed.runningTitles) {
        assert.equal(title, '"Field Notes on Tides"');
      }
      assert.deepEqual(record.errors, []);
    } finally {
      await context.close();
      workspace.remove();
    }
  });
});

describe('printing with a polyfill override', () => {
  test('a file that brings no polyfill is reported like a missing one', async () => {
    const workspace = makeWorkspace();
    const scripts = join(workspace.home, '.quirel', 'assets', 'scripts');
    mkdirSync(scripts, {recursive: true});
    writeFileSync(join(scripts, 'paged.polyfill.js'), 'window.overrideRan = true;\n');
    const context = await launchBrowser(workspace);
    try {
      const {page, record} = await openPage(context, renderFixture(workspace, 'article.md'));
      await page.evaluate(() => printDocument());
      // The override was unpacked and run, and it defined no polyfill.
      assert.equal(await page.evaluate(() => window.overrideRan), true);
      assert.deepEqual(record.errors, ['console: could not find paged polyfill!']);
      assert.equal(await page.locator('.pagedjs_page').count(), 0);
    } finally {
      await context.close();
      workspace.remove();
    }
  });
});

describe('tables and code on paper', () => {
  test('a long table repeats its header on each page and keeps its rows whole', async () => {
    const workspace = makeWorkspace();
    const context = await launchBrowser(workspace);
    try {
      const {page, record} = await openPage(context, renderFixture(workspace, 'wide-content.md'));
      await page.evaluate(() => printDocument());
      const paper = await page.evaluate(() => {
        const pages = [...document.querySelectorAll('.pagedjs_page')];
        const parts = pages.flatMap((sheet) => [...sheet.querySelectorAll('table')]);
        const rows = parts.flatMap((part) => [...part.querySelectorAll('tbody > tr')]);
        // The mark is a column of arrows beside a line, shown below its first row.
        const lines = [...document.querySelectorAll('.pagedjs_page pre code > span > span')];
        const rowHeight = (line) => parseFloat(getComputedStyle(line).lineHeight);
        const marks = (line) => {
          const mark = getComputedStyle(line, '::before');
          return mark.content.includes('\u21aa') ?
              Math.round(parseFloat(mark.height) / rowHeight(line)) :
              0;
        };
        return {
          tableParts: parts.length,
          headers: parts.map((part) => part.tHead?.textContent.trim().replace(/\s+/g, ' ')),
          rows: rows.length,
          distinctRows: new Set(rows.map((row) => row.dataset.ref)).size,
          rowsInside: rows.every((row) => {
            const sheet = row.closest('.pagedjs_page').querySelector('.pagedjs_area');
            return row.getBoundingClientRect().bottom <= sheet.getBoundingClientRect().bottom + 1;
          }),
          codeInside: [...document.querySelectorAll('.pagedjs_page pre')].every(
              (pre) => pre.scrollWidth <= pre.clientWidth),
          wrappedLines: lines.map((line) => ({
                               rows: Math.round(line.getBoundingClientRect().height / rowHeight(line)),
                               marks: marks(line),
                             }))
                             .filter(({rows}) => rows > 1),
          marksOnShortLines: lines.filter(
              (line) => line.getBoundingClientRect().height < 1.5 * rowHeight(line) && marks(line) > 0)
                                 .length,
        };
      });
      assert.ok(paper.tableParts >= 2, `the table fits one page (${paper.tableParts} parts)`);
      const header = 'Morning Gauge (cm) Flow (m³/s) Water (°C) Remarks';
      assert.deepEqual(paper.headers, Array(paper.tableParts).fill(header));
      assert.deepEqual(
          {rows: paper.rows, distinctRows: paper.distinctRows, rowsInside: paper.rowsInside},
          {rows: 40, distinctRows: 40, rowsInside: true});
      assert.equal(paper.codeInside, true);
      assert.ok(paper.wrappedLines.length >= 2, JSON.stringify(paper.wrappedLines));
      for (const {rows, marks} of paper.wrappedLines) {
        assert.equal(marks, rows - 1, `a line of ${rows} rows has ${marks} marks`);
      }
      assert.equal(paper.marksOnShortLines, 0);
      assert.deepEqual(record.errors, []);
    } finally {
      await context.close();
      workspace.remove();
    }
  });
});
