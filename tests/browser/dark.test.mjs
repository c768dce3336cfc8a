// Light and dark: a page follows the reader's system, the button and the "d"
// key switch it and the page remembers the choice, a page made with
// color_scheme keeps its scheme, text and highlighted code keep their
// contrast in both schemes at every width, and paper is always light.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, makeWorkspace, openPage, phone, renderFixture} from './harness.mjs';

const require = createRequire(import.meta.url);
const axePath = require.resolve('axe-core/axe.min.js');

const widths = [
  {name: 'phone', viewport: phone.viewport, options: phone},
  {name: 'narrow', viewport: {width: 800, height: 900}, options: {}},
  {name: 'desktop', viewport: {width: 1280, height: 800}, options: {}},
];

// What the reader sees: the root's scheme, the relative luminance of the
// page's background and text, and the button's state.
function look() {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const body = getComputedStyle(document.body);
  const button = document.getElementById('btnScheme');
  return {
    scheme: document.documentElement.dataset.colorScheme,
    background: luminance(body.backgroundColor),
    text: luminance(body.color),
    pressed: button.getAttribute('aria-pressed'),
    buttonShown: button.getClientRects().length > 0,
  };
}

// The lowest contrast of any highlighted piece of code against its block,
// with the colours the block's filter paints: CSS filter functions work on
// sRGB values, invert(1) then hue-rotate(180deg) by the same matrix a
// browser applies.
function lowestCodeContrast() {
  const rgb = (css) => css.match(/[\d.]+/g).slice(0, 3).map((v) => Number(v) / 255);
  const filter = getComputedStyle(document.querySelector('pre[style]')).filter;
  const paint = ([r, g, b]) => {
    if (filter === 'none') return [r, g, b];
    const [ir, ig, ib] = [1 - r, 1 - g, 1 - b];
    const clamp = (v) => Math.min(1, Math.max(0, v));
    return [
      clamp(-0.574 * ir + 1.43 * ig + 0.144 * ib),
      clamp(0.426 * ir + 0.43 * ig + 0.144 * ib),
      clamp(0.426 * ir + 1.43 * ig - 0.856 * ib),
    ];
  };
  const luminance = (color) => {
    const [r, g, b] = color.map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  let lowest = Infinity;
  for (const pre of document.querySelectorAll('pre[style]')) {
    const behind = luminance(paint(rgb(getComputedStyle(pre).backgroundColor)));
    for (const piece of pre.querySelectorAll('span[style]')) {
      if (piece.textContent.trim() === '') continue;
      const front = luminance(paint(rgb(getComputedStyle(piece).color)));
      const ratio = (Math.max(front, behind) + 0.05) / (Math.min(front, behind) + 0.05);
      lowest = Math.min(lowest, ratio);
    }
  }
  return {lowest, filter};
}

async function contrastViolations(page) {
  await page.addScriptTag({path: axePath});
  return page.evaluate(async () => {
    const result = await axe.run(document, {resultTypes: ['violations']});
    return result.violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => ({id: v.id, nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' '))}));
  });
}

describe('light and dark', () => {
  let workspace;
  const pages = {};
  before(() => {
    workspace = makeWorkspace();
    const fixed = (scheme) => {
      const settings = join(workspace.root, `${scheme}.yaml`);
      writeFileSync(settings, `color_scheme: ${scheme}\n`);
      return renderFixture(workspace, 'styled.md', ['-c', settings]);
    };
    pages.auto = renderFixture(workspace, 'styled.md');
    const accent = join(workspace.root, 'accent.yaml');
    writeFileSync(accent, 'accent_color: "#1d5b87"\n');
    pages.accent = renderFixture(workspace, 'styled.md', ['-c', accent]);
    pages.light = fixed('light');
    pages.dark = fixed('dark');
  });
  after(() => workspace?.remove());

  for (const {name, viewport, options} of widths) {
    for (const scheme of ['light', 'dark']) {
      test(`${name}: the reader's ${scheme} system, with AA contrast`, async () => {
        const context = await launchBrowser(
            workspace, {...options, colorScheme: scheme}, `profile-${name}-${scheme}`);
        try {
          const {page, record} = await openPage(context, pages.auto, viewport);
          const seen = await page.evaluate(look);
          assert.equal(seen.scheme, scheme);
          if (scheme === 'dark') {
            assert.ok(seen.background < 0.02 && seen.text > 0.6, JSON.stringify(seen));
          } else {
            assert.ok(seen.background > 0.9 && seen.text < 0.02, JSON.stringify(seen));
          }
          const code = await page.evaluate(lowestCodeContrast);
          assert.equal(code.filter === 'none', scheme === 'light', code.filter);
          assert.ok(code.lowest >= 4.5, `code contrast ${code.lowest}`);
          const violations = await contrastViolations(page);
          assert.deepEqual(violations, [], JSON.stringify(violations, null, 2));
          assert.deepEqual(record.errors, []);
        } finally {
          await context.close();
        }
      });
    }
  }

  test('a dark accent is lightened for the dark scheme', async () => {
    const context = await launchBrowser(workspace, {colorScheme: 'dark'}, 'profile-accent');
    try {
      const {page} = await openPage(context, pages.accent);
      const violations = await contrastViolations(page);
      assert.deepEqual(violations, [], JSON.stringify(violations, null, 2));
      await page.emulateMedia({colorScheme: 'light'});
      await page.evaluate(() => {
        document.documentElement.dataset.colorScheme = 'light';
      });
      const color = await page.$eval('.content a', (a) => getComputedStyle(a).color);
      assert.equal(color, 'rgb(29, 91, 135)');
    } finally {
      await context.close();
    }
  });

  test('the key and the button switch, and the page remembers', async () => {
    const context = await launchBrowser(workspace, {colorScheme: 'light'}, 'profile-switch');
    try {
      let {page, record} = await openPage(context, pages.auto);
      assert.equal((await page.evaluate(look)).pressed, 'false');
      await page.keyboard.press('d');
      let seen = await page.evaluate(look);
      assert.equal(seen.scheme, 'dark');
      assert.equal(seen.pressed, 'true');
      await page.reload({waitUntil: 'load'});
      assert.equal((await page.evaluate(look)).scheme, 'dark', 'remembered');
      // Another page keeps following the system.
      const other = await openPage(context, pages.light);
      assert.equal((await other.page.evaluate(look)).scheme, 'light');
      await other.page.close();
      await page.click('#btnScheme');
      seen = await page.evaluate(look);
      assert.equal(seen.scheme, 'light');
      assert.equal(seen.pressed, 'false');
      assert.deepEqual(record.errors, []);
    } finally {
      await context.close();
    }
  });

  test('a page made with color_scheme keeps it and has no switch', async () => {
    const context = await launchBrowser(workspace, {colorScheme: 'light'}, 'profile-fixed');
    try {
      const {page, record} = await openPage(context, pages.dark);
      let seen = await page.evaluate(look);
      assert.equal(seen.scheme, 'dark');
      assert.equal(seen.buttonShown, false);
      await page.keyboard.press('d');
      seen = await page.evaluate(look);
      assert.equal(seen.scheme, 'dark');
      const light = await openPage(context, pages.light);
      await light.page.emulateMedia({colorScheme: 'dark'});
      assert.equal((await light.page.evaluate(look)).scheme, 'light');
      assert.deepEqual(record.errors, []);
    } finally {
      await context.close();
    }
  });

  test('paper is light, and so is the code on it', async () => {
    const context = await launchBrowser(workspace, {colorScheme: 'dark'}, 'profile-print');
    try {
      const {page} = await openPage(context, pages.dark);
      await page.emulateMedia({media: 'print', colorScheme: 'dark'});
      const seen = await page.evaluate(look);
      assert.ok(seen.background > 0.9 && seen.text < 0.02, JSON.stringify(seen));
      const code = await page.evaluate(lowestCodeContrast);
      assert.equal(code.filter, 'none');
      assert.ok(code.lowest >= 4.5, `code contrast ${code.lowest}`);
    } finally {
      await context.close();
    }
  });
});
