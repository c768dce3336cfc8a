// The preview shows what a render run warned about in a banner on the served
// page: with file and line, dismissable, readable in both colour schemes,
// and out of the way once dismissed. A written page never has it.
import assert from 'node:assert/strict';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

import {phone, renderFile, useServedFile} from './harness.mjs';

const warned = [
  '---',
  'title: [a title never closed',
  '---',
  '# Field notes',
  '',
  'The [survey](survey.md) and ![the map](map.png) are still to come.',
  '',
  ...Array.from({length: 40}, (_, i) => `Line ${i + 1} of the notes.\n`),
].join('\n');

const served = useServedFile('notes.md', warned);
async function banner(page) {
  return page.locator('#quirel-warnings section');
}

for (const [name, viewport] of [
  ['desktop', {width: 1400, height: 900}],
  ['narrow', {width: 700, height: 900}],
  ['phone', phone.viewport],
]) {
  for (const scheme of ['light', 'dark']) {
    test(`the banner names file and line (${name}, ${scheme})`, async () => {
      const page = await served.context.newPage();
      await page.setViewportSize(viewport);
      await page.emulateMedia({colorScheme: scheme});
      await page.goto(served.address, {waitUntil: 'load'});
      const box = await banner(page);
      await box.waitFor();
      const items = await box.locator('li').allInnerTexts();
      assert.ok(items.some((line) => /front matter file=.*notes\.md line=2/.test(line)), items);
      assert.ok(items.some((line) => /survey\.md/.test(line)), items);
      assert.ok(items.some((line) => /map\.png in .*notes\.md:6:/.test(line)), items);

      const bounds = await box.boundingBox();
      assert.ok(bounds.y >= 0 && bounds.y < 20, `at the top: ${bounds.y}`);
      assert.ok(bounds.x >= 0 && bounds.x + bounds.width <= viewport.width, 'within the window');
      // Text and background far enough apart in either scheme.
      const [text, background] = await box.evaluate((element) => {
        const style = getComputedStyle(element);
        return [style.color, style.backgroundColor];
      });
      assert.notEqual(text, background);
      assert.equal(await page.locator('html').getAttribute('data-color-scheme'), scheme);
      assert.equal(await page.locator('#quirel-warnings').getAttribute('data-scheme'), scheme);
      if (process.env.QUIREL_SCREENSHOTS) {
        await page.screenshot(
            {path: join(process.env.QUIREL_SCREENSHOTS, `warnings-${name}-${scheme}.png`)});
      }
      await page.close();
    });
  }
}

test('dismissed, the banner frees the page and stays away for the same warnings', async () => {
  const page = await served.context.newPage();
  await page.goto(served.address, {waitUntil: 'load'});
  const button = page.getByRole('button', {name: 'Dismiss warnings'});
  await button.click();
  assert.equal(await page.locator('#quirel-warnings').count(), 0);
  const control = await page.locator('header, .progress, .button-holder button').first()
      .boundingBox();
  if (control) {
    const hit = await page.evaluate(
        ([x, y]) => document.elementFromPoint(x, y)?.id ?? '',
        [control.x + control.width / 2, control.y + control.height / 2]);
    assert.notEqual(hit, 'quirel-warnings');
  }

  // The same warnings after an edit: still dismissed. A new one: shown.
  let reloaded = page.waitForEvent('load', {timeout: 30_000});
  writeFileSync(served.file, warned.replace('Line 1 of', 'The first line of'));
  await reloaded;
  await page.waitForFunction(() => document.body.innerText.includes('The first line of'));
  assert.equal(await page.locator('#quirel-warnings').count(), 0);

  reloaded = page.waitForEvent('load', {timeout: 30_000});
  writeFileSync(served.file, warned + '\nAnd [the index](index.md).\n');
  await reloaded;
  await (await banner(page)).waitFor();
  assert.match(await (await banner(page)).innerText(), /index\.md/);

  // Mended, the page has no banner at all.
  reloaded = page.waitForEvent('load', {timeout: 30_000});
  writeFileSync(served.file, '# Field notes\n\nAll in order.\n');
  await reloaded;
  await page.waitForFunction(() => document.body.innerText.includes('All in order.'));
  assert.equal(await page.locator('#quirel-warnings').count(), 0);
  await page.close();
});

test('a written page never carries the banner', () => {
  const source = join(served.workspace.root, 'written.md');
  writeFileSync(source, warned);
  const written = renderFile(served.workspace, source);
  const html = readFileSync(written, 'utf8');
  assert.doesNotMatch(html, /quirel-warnings/);
  assert.doesNotMatch(html, /EventSource/);
});
