// The paged print of whole documents: every page carries text, no page ends
// in a heading, every section of a combined page starts a page, and nothing
// reaches past the margins.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {openPage, useDocumentPages, wholeDocuments} from './harness.mjs';

const session = useDocumentPages(wholeDocuments);

// Lays the page out through the print button and describes every page.
async function printedPages(page) {
  await page.evaluate(() => {
    // The polyfill is unpacked first, so that the listener is on before the
    // print button's call goes on to lay out.
    window.printLaidOut = loadPagedPolyfill().then(
        () => new Promise((resolve) => window.PagedPolyfill.on('rendered', resolve)));
  });
  await page.click('#btnPrint');
  await page.evaluate(() => window.printLaidOut);
  return page.evaluate(() => [...document.querySelectorAll('.pagedjs_page')].map((sheet) => {
    const area = sheet.querySelector('.pagedjs_page_content');
    const bounds = area.getBoundingClientRect();
    const shown = [...area.querySelectorAll('*')].filter(
        (element) => element.getClientRects().length > 0 &&
            getComputedStyle(element).visibility !== 'hidden');
    // The last element on the page that holds text of its own.
    const withText = shown.filter((element) => [...element.childNodes].some(
        (node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== ''));
    const last = withText[withText.length - 1];
    const first = withText[0];
    return {
      number: sheet.dataset.pageNumber,
      hasText: area.innerText.trim() !== '' || area.querySelector('img') !== null,
      endsInHeading: last?.closest('h1, h2, h3, h4, h5, h6')?.textContent.trim() ?? null,
      startsWith: first?.closest('h1')?.id || first?.closest('h1')?.dataset.id || null,
      // The polyfill's own wrappers around the page's main element span
      // several pages; only what the page itself holds counts.
      pastMargin: shown.filter((element) => element.closest('main') !== null).filter((element) => {
        const box = element.getBoundingClientRect();
        return box.right > bounds.right + 1 || box.left < bounds.left - 1;
      }).map((element) => element.tagName + ' ' + element.textContent.trim().slice(0, 20)),
    };
  }));
}

describe('paged print', () => {
  for (const document of wholeDocuments) {
    test(`${document.name}: text on every page, no page ends in a heading, nothing past the margins`,
         async () => {
           const {page, record} =
               await openPage(session.desktop, session.pages.get(document.name));
           const sheets = await printedPages(page);
           assert.ok(sheets.length >= 3, `only ${sheets.length} pages`);
           assert.deepEqual(sheets.filter((sheet) => !sheet.hasText).map((s) => s.number), []);
           assert.deepEqual(
               sheets.filter((sheet) => sheet.endsInHeading !== null)
                   .map((sheet) => `${sheet.number}: ${sheet.endsInHeading}`),
               []);
           assert.deepEqual(sheets.flatMap((sheet) => sheet.pastMargin), []);
           assert.deepEqual(record.errors, []);
           await page.close();
         });
  }

  test('every section of a combined page starts a page', async () => {
    const {page} = await openPage(session.desktop, session.pages.get('the handbook'));
    const sections = await page.evaluate(
        () => [...document.querySelectorAll('.content > .cover ~ h1')].map((h1) => h1.id));
    const sheets = await printedPages(page);
    assert.deepEqual(sections.length, 5);
    const starts = sheets.map((sheet) => sheet.startsWith).filter((id) => id !== null);
    assert.deepEqual(starts, sections);
    await page.close();
  });
});
