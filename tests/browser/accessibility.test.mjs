// Screen readers and keyboards: axe-core checks the demo talk, the bound
// handbook and the wide survey at a phone's, a narrow and a desktop width,
// and the keyboard reaches the contents and the figures.
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {describe, test} from 'node:test';

import {openPage, phone, useDocumentPages, wholeDocuments} from './harness.mjs';

const require = createRequire(import.meta.url);
const axePath = require.resolve('axe-core/axe.min.js');

const widths = [phone.viewport, {width: 800, height: 900}, {width: 1280, height: 800}];

const session = useDocumentPages(wholeDocuments);

async function seriousViolations(page) {
  await page.addScriptTag({path: axePath});
  const violations = await page.evaluate(async () => {
    const result = await axe.run(document, {resultTypes: ['violations']});
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ')),
    }));
  });
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

describe('axe-core finds no serious or critical violation', () => {
  for (const document of wholeDocuments) {
    for (const viewport of widths) {
      test(`${document.name} at ${viewport.width}px`, async () => {
        const {page} = await openPage(session.desktop, session.pages.get(document.name), viewport);
        const violations = await seriousViolations(page);
        assert.deepEqual(violations, [], JSON.stringify(violations, null, 2));
        await page.close();
      });
    }
  }
});

describe('the keyboard', () => {
  test('a contents entry is a link that moves focus to its heading', async () => {
    const {page, record} = await openPage(session.desktop, session.pages.get('the demo talk'));
    const entry = page.locator('nav.toc a').nth(1);
    const target = (await entry.getAttribute('href')).slice(1);
    await entry.focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction((id) => document.activeElement?.id === id, target);
    assert.deepEqual(record.errors, []);
    await page.close();
  });

  test('a figure enlarges and closes from the keyboard', async () => {
    const {page, record} = await openPage(session.desktop, session.pages.get('the demo talk'));
    const image = page.locator('figure img').first();
    await image.focus();
    await page.keyboard.press('Enter');
    assert.equal(await image.getAttribute('aria-pressed'), 'true');
    assert.equal(await image.evaluate((i) => i.parentElement.classList.contains('fig-fullscreen')),
                 true);
    await page.keyboard.press('Escape');
    assert.equal(await image.getAttribute('aria-pressed'), 'false');
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});
