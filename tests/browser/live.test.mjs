// A page opened from the preview server reloads itself when its Markdown
// file changes, and the reader stays where they were on the page.
import assert from 'node:assert/strict';
import {rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {useServedFile} from './harness.mjs';

// Long enough to scroll well past the first screen.
function draft(opening) {
  const paragraphs = [];
  for (let i = 1; i <= 60; i++) {
    paragraphs.push(`Paragraph ${i} follows the river a little further downstream.`);
  }
  return `---\ntitle: Downstream\n---\n# Downstream\n\n${opening}\n\n${paragraphs.join('\n\n')}\n`;
}

const served = useServedFile('downstream.md', draft('The first draft.'));

test('a change reloads the page at the same scroll position', async () => {
  const page = await served.context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(served.address, {waitUntil: 'load'});
  assert.match(await page.locator('body').innerText(), /The first draft\./);

  await page.evaluate(() => window.scrollTo(0, 1200));
  await page.waitForFunction(() => Math.abs(window.scrollY - 1200) < 2, null, {timeout: 15_000});

  const reloaded = page.waitForEvent('load', {timeout: 30_000});
  writeFileSync(served.file, draft('The second draft.'));
  await reloaded;
  await page.waitForFunction(
      () => document.body.innerText.includes('The second draft.'), null, {timeout: 30_000});
  await page.waitForFunction(() => Math.abs(window.scrollY - 1200) < 2, null, {timeout: 15_000});
  assert.deepEqual(errors, []);
  await page.close();
});

test('a broken document shows its error and the next save brings the page back', async () => {
  const page = await served.context.newPage();
  await page.goto(served.address, {waitUntil: 'load'});

  let reloaded = page.waitForEvent('load', {timeout: 30_000});
  rmSync(served.file);
  await reloaded;
  await page.waitForFunction(
      () => document.body.innerText.includes('Could not render'), null, {timeout: 30_000});
  assert.match(await page.locator('pre').innerText(), /downstream\.md/);
  if (process.env.QUIREL_SCREENSHOTS) {
    await page.screenshot({path: join(process.env.QUIREL_SCREENSHOTS, 'live-error.png')});
  }

  reloaded = page.waitForEvent('load', {timeout: 30_000});
  writeFileSync(served.file, draft('The mended draft.'));
  await reloaded;
  await page.waitForFunction(
      () => document.body.innerText.includes('The mended draft.'), null, {timeout: 30_000});
  await page.close();
});

// Some editors save by deleting the file and writing it anew; the page may
// flash its error in between, but the reader stays where they were.
test('a file missing for a moment keeps the scroll position', async () => {
  const page = await served.context.newPage();
  await page.goto(served.address, {waitUntil: 'load'});
  await page.evaluate(() => window.scrollTo(0, 1500));
  await page.waitForFunction(() => Math.abs(window.scrollY - 1500) < 2, null, {timeout: 15_000});

  rmSync(served.file);
  await new Promise((resolve) => setTimeout(resolve, 50));
  writeFileSync(served.file, draft('The draft saved anew.'));
  await page.waitForFunction(
      () => document.body.innerText.includes('The draft saved anew.'), null, {timeout: 30_000});
  await page.waitForLoadState('load');
  await page.waitForFunction(() => Math.abs(window.scrollY - 1500) < 2, null, {timeout: 15_000});
  await page.close();
});
