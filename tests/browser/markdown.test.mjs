// Markdown written for other tools looks the way its writer expects: what a
// quote holds is quoted, an image in a sentence stays in its line, and text
// that names page elements does not become them.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, makeWorkspace, openPage, renderFixture} from './harness.mjs';

let workspace;
let context;
let pagePath;

before(async () => {
  workspace = makeWorkspace();
  pagePath = renderFixture(workspace, 'borrowed.md');
  context = await launchBrowser(workspace);
});

after(async () => {
  await context?.close();
  workspace?.remove();
});

describe('a page of borrowed Markdown', () => {
  test('a list and a code block in a quote lie inside the quote\'s box', async () => {
    const {page, record} = await openPage(context, pagePath, {width: 1280, height: 800});
    const quoted = await page.evaluate(() => {
      const quote = document.querySelector('.content blockquote');
      const box = quote.getBoundingClientRect();
      const style = getComputedStyle(quote);
      const inside = (element) => {
        const b = element.getBoundingClientRect();
        return b.left > box.left + parseFloat(style.borderLeftWidth) && b.right <= box.right &&
            b.top >= box.top && b.bottom <= box.bottom;
      };
      return {
        border: style.borderLeftStyle,
        background: style.backgroundColor,
        list: inside(quote.querySelector('ul')),
        code: inside(quote.querySelector('pre')),
      };
    });
    assert.equal(quoted.border, 'solid');
    assert.notEqual(quoted.background, 'rgba(0, 0, 0, 0)');
    assert.deepEqual({list: quoted.list, code: quoted.code}, {list: true, code: true});
    assert.deepEqual(record.errors, []);
    await page.close();
  });

  test('an image in a sentence stays on the sentence\'s line, one alone is a figure', async () => {
    const {page} = await openPage(context, pagePath, {width: 1280, height: 800});
    const images = await page.evaluate(() => {
      const inline = document.querySelector('.content p img');
      const sentence = inline.closest('p');
      const range = document.createRange();
      range.selectNodeContents(sentence);
      const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.bottom)));
      return {
        sentence: sentence.textContent.replace(/\s+/g, ' ').trim(),
        alt: inline.alt,
        captions: [...document.querySelectorAll('.content figcaption')].map((c) => c.textContent),
        inlineIsInAFigure: inline.closest('figure') !== null,
        sentenceLines: lines.size,
      };
    });
    assert.equal(images.sentence, 'The harbour badge sits inside this sentence.');
    assert.equal(images.alt, 'a red square');
    assert.equal(images.inlineIsInAFigure, false);
    assert.deepEqual(images.captions, ['A red square']);
    assert.ok(images.sentenceLines <= 2, `${images.sentenceLines} line boxes`);
    await page.close();
  });

  test('"<title>" in the text is text, and the page keeps its title and buttons', async () => {
    const {page, record} = await openPage(context, pagePath, {width: 1280, height: 800});
    const shown = await page.evaluate(() => ({
      title: document.title,
      text: [...document.querySelectorAll('.content p')].map((p) => p.textContent)
                .find((t) => t.startsWith('Use the')),
      lastStep: document.querySelector('.content ol')?.start,
    }));
    assert.equal(shown.title, 'Borrowed Notes');
    assert.equal(shown.text, 'Use the <title> element for the page\'s name, and <script> for code.');
    assert.equal(shown.lastStep, 3);
    await page.click('#btnNotes');
    assert.equal(await page.locator('#btnNotes').evaluate(
        (b) => b.classList.contains('active-button')), true);
    await page.keyboard.press('b');
    assert.equal(await page.locator('#board').isVisible(), true);
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});
