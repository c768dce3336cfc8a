// The look a writer changes without replacing a stylesheet: a style_add file
// wins over the built-in rules and leaves the furniture where it was, and
// the accent and font settings reach the page through its custom
// properties.
import assert from 'node:assert/strict';
import {writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {
  launchBrowser, makeWorkspace, openPage, phone, renderFixture,
} from './harness.mjs';

// The fixed furniture whose place must not change, and a link of the text.
function measure() {
  const box = (selector) => {
    const element = document.querySelector(selector);
    if (!element) return null;
    const r = element.getBoundingClientRect();
    return {x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width),
      height: Math.round(r.height)};
  };
  const link = document.querySelector('.content a[href^="http"]');
  return {
    contents: box('nav'),
    buttons: box('.button-holder'),
    print: box('#btnPrint'),
    column: box('main'),
    linkColor: getComputedStyle(link).color,
    bodyFont: getComputedStyle(document.querySelector('.content p')).fontFamily,
    headingFont: getComputedStyle(document.querySelector('h1')).fontFamily,
    progress: getComputedStyle(document.querySelector('.progress')).backgroundColor,
  };
}

const widths = [
  {name: 'desktop', viewport: {width: 1280, height: 800}, options: {}},
  {name: 'phone', viewport: phone.viewport, options: phone},
];

describe('settings that change the look', () => {
  let workspace;
  const pages = {};
  before(() => {
    workspace = makeWorkspace();
    const css = join(workspace.root, 'links.css');
    writeFileSync(css, 'a { color: rgb(0, 110, 60); text-decoration-thickness: 2px; }\n');
    const settings = join(workspace.root, 'added.yaml');
    writeFileSync(settings, `style_add: ${JSON.stringify(css)}\n`);
    const look = join(workspace.root, 'look.yaml');
    writeFileSync(look,
        'accent_color: "#8a1c50"\nfont_body: Crimson Pro\nfont_heading: Open Sans\n');
    pages.builtin = renderFixture(workspace, 'styled.md');
    pages.added = renderFixture(workspace, 'styled.md', ['-c', settings]);
    pages.look = renderFixture(workspace, 'styled.md', ['-c', look]);
  });
  after(() => workspace?.remove());

  for (const {name, viewport, options} of widths) {
    test(`a style_add file recolours the links and moves nothing (${name})`, async () => {
      const context = await launchBrowser(workspace, options, `profile-${name}`);
      try {
        const seen = {};
        for (const kind of ['builtin', 'added']) {
          const {page, record} = await openPage(context, pages[kind], viewport);
          seen[kind] = await page.evaluate(measure);
          assert.deepEqual(record.errors, []);
          await page.close();
        }
        assert.equal(seen.added.linkColor, 'rgb(0, 110, 60)');
        assert.notEqual(seen.builtin.linkColor, seen.added.linkColor);
        for (const part of ['contents', 'buttons', 'print', 'column']) {
          assert.ok(seen.builtin[part], `${part} is on the page`);
          assert.deepEqual(seen.added[part], seen.builtin[part], part);
        }
      } finally {
        await context.close();
      }
    });
  }

  test('accent and fonts reach links, progress, text and headings', async () => {
    const context = await launchBrowser(workspace);
    try {
      const {page, record} = await openPage(context, pages.look);
      const seen = await page.evaluate(measure);
      assert.deepEqual(record.errors, []);
      assert.equal(seen.linkColor, 'rgb(138, 28, 80)');
      assert.equal(seen.progress, 'rgb(138, 28, 80)');
      assert.match(seen.bodyFont, /^"Crimson Pro"/);
      assert.match(seen.headingFont, /^"Open Sans"/);
      // The faces chosen are the embedded ones: the page loads them itself.
      const loaded = await page.evaluate(async () => {
        await document.fonts.ready;
        return [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family);
      });
      assert.ok(loaded.some((f) => f.includes('Crimson Pro')), loaded.join());
      assert.deepEqual(record.outside, []);
    } finally {
      await context.close();
    }
  });
});
