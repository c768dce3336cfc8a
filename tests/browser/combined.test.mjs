// A collection bound into one page: each section keeps its own appendix, the
// page-level one goes, and footnotes are found by their section-qualified ids.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {bindFixture, launchBrowser, makeWorkspace, openPage, scrollToMiddle} from './harness.mjs';

let workspace;
let context;
let combinedPage;

before(async () => {
  workspace = makeWorkspace();
  combinedPage = bindFixture(workspace, 'collection', 'combined');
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
              (appendix) => [...appendix.querySelectorAll('li')].map((item) => item.id),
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
      return shown.length === 1 && shown[0].id === 'footnote-2-1';
    });
    const label = await page.locator('.footnotes #footnote-2-1')
                      .evaluate((item) => getComputedStyle(item, '::before').content);
    assert.equal(label, '"1"');
    assert.deepEqual(record.warnings, []);
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});
