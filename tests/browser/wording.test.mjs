// The formatting pass lays pages out over many lines; in a line of text a
// line break shows as a blank, so the text a reader sees must still be
// exactly the text the writer typed: no words glued, no blank before a comma.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {bindFixture, launchBrowser, makeWorkspace, openPage, renderFixture} from './harness.mjs';

let workspace;
let context;

before(async () => {
  workspace = makeWorkspace();
  context = await launchBrowser(workspace);
});

after(async () => {
  await context?.close();
  workspace?.remove();
});

// The rendered text of every paragraph of the page's content, in order;
// hidden ones (speaker notes) show no layout to check, and the browser leaves
// an empty one on each side of a figure, which cannot stand in a paragraph.
async function paragraphTexts(pagePath) {
  const {page, record} = await openPage(context, pagePath);
  const texts = await page.evaluate(
      () => [...document.querySelectorAll('.content p')]
                .filter((p) => p.checkVisibility())
                .map((p) => p.innerText)
                .filter((text) => text !== ''));
  assert.deepEqual(record.errors, []);
  await page.close();
  return texts;
}

describe('paragraphs read as typed', () => {
  test('next to long links, struck words, footnote references and code', async () => {
    assert.deepEqual(await paragraphTexts(renderFixture(workspace, 'wording.md')), [
      'Read the guide now please.',
      'See the tables. Then guess check.',
      'The range grows1; the sill2 holds water.',
      'Use tide --table with the chart\'s datum, not the map!',
      'Two long links side by side: onetwo end.',
      'First line\nsecond line after a hard break, then emphasis, strong and struck words.',
    ]);
  });

  test('in the article', async () => {
    assert.deepEqual(await paragraphTexts(renderFixture(workspace, 'article.md')), [
      'The sea rises and falls twice a day, and this page follows it chapter by chapter.',
      'The moon pulls the water towards it1 while the sun adds a smaller pull.',
      'When sun and moon line up, the range is at its largest.',
      'At the quarter moons the range is at its smallest.',
      'A table lists the times of high and low water2 for each day.',
      'Always check the local table before you set out.',
      'Heights are given above the lowest astronomical tide.',
      'Wind and pressure shift the times by a few minutes.',
      'One hectopascal lowers the sea by about a centimetre.',
    ]);
  });

  test('in a collection bound into one page', async () => {
    assert.deepEqual(await paragraphTexts(bindFixture(workspace, 'collection', 'combined')), [
      'Two short sections bound into one page.',
      'The north harbour dries out at low water1.',
      'Boats lie on the mud twice a day2.',
      'The south harbour keeps its water behind a sill1.',
      'The sill gate opens three hours either side of high water.',
    ]);
  });
});
