// Formulas, callouts, emoji and code block extras as a reader sees them: at
// phone and desktop width, offline, and in the PDF.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {fixturesDir, launchBrowser, makeWorkspace, openPage, phone, renderFixture} from './harness.mjs';

const widths = [
  {name: 'phone', options: phone, viewport: phone.viewport},
  {name: 'desktop', options: {}, viewport: {width: 1400, height: 900}},
];

let workspace;
let pagePath;

before(() => {
  workspace = makeWorkspace();
  pagePath = renderFixture(workspace, 'markup.md');
});

after(() => workspace.remove());

for (const width of widths) {
  describe(`markup at ${width.name} width`, () => {
    let context;
    let page;
    let record;

    before(async () => {
      context = await launchBrowser(workspace, width.options, `profile-${width.name}`);
      ({page, record} = await openPage(context, pagePath, width.viewport));
      await page.evaluate(() => mathTypeset);
    });

    after(async () => {
      if (process.env.QUIREL_SCREENSHOTS) {
        await page.screenshot(
            {path: join(process.env.QUIREL_SCREENSHOTS, `markup-${width.name}.png`), fullPage: true});
      }
      await context.close();
    });

    test('formulas are typeset offline, and one that does not parse shows why', async () => {
      const formulas = await page.$$eval('.math[data-line]', (elements) => elements.map((e) => ({
        typeset: e.querySelector('.katex') !== null,
        error: e.classList.contains('math-error'),
        text: e.textContent,
        color: getComputedStyle(e).color,
      })));
      assert.equal(formulas.length, 6);
      assert.deepEqual(formulas.map((f) => f.typeset), [true, true, true, true, true, false]);
      const broken = formulas[5];
      assert.ok(broken.error);
      assert.match(broken.text, /\\frac\{1\}\{\\undefinedmacro\}/);
      assert.match(broken.text, /KaTeX parse error: Undefined control sequence: \\undefinedmacro/);
      const [red, green, blue] = broken.color.match(/\d+/g).map(Number);
      assert.ok(red > 150 && green < 80 && blue < 80, `red, not ${broken.color}`);
      assert.ok(record.warnings.some((w) => /formula on line 21 does not parse/.test(w)),
          record.warnings.join('\n'));
      assert.deepEqual(record.outside, []);
      assert.deepEqual(record.errors, []);
    });

    test('displayed formulas fit the column or scroll inside their box', async () => {
      const boxes = await page.$$eval('.math-display', (elements) => elements.map((e) => {
        const column = e.closest('.content').getBoundingClientRect();
        const box = e.getBoundingClientRect();
        return {left: box.left - column.left, right: column.right - box.right, wide: e.scrollWidth > e.clientWidth};
      }));
      assert.equal(boxes.length, 3);
      for (const box of boxes) {
        assert.ok(box.left >= -1 && box.right >= -1, JSON.stringify(box));
      }
      assert.ok(boxes[2].wide || width.name === 'desktop', 'the wide sum scrolls on a phone');
      const pageWidth = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
      assert.ok(pageWidth <= 0, `the page scrolls sideways by ${pageWidth}px`);
    });

    test('callouts show their title in their own colour', async () => {
      const callouts = await page.$$eval('.callout', (elements) => elements.map((e) => ({
        title: e.querySelector('.callout-title').innerText,
        bar: getComputedStyle(e).borderLeftColor,
        barWidth: parseFloat(getComputedStyle(e).borderLeftWidth),
      })));
      assert.deepEqual(callouts.map((c) => c.title), ['Note', 'Tip', 'Important', 'Warning', 'Caution']);
      assert.equal(new Set(callouts.map((c) => c.bar)).size, 5);
      for (const callout of callouts) assert.ok(callout.barWidth >= 3);
    });

    test('emoji codes show as emoji', async () => {
      const text = await page.locator('.content').innerText();
      for (const emoji of ['💡', '⚠️', '🚀', '🎉']) assert.ok(text.includes(emoji), emoji);
      assert.ok(!/:(bulb|warning|rocket|tada):/.test(text));
    });

    test('line numbers are shown but not copied, marked lines stand out', async () => {
      const code = await page.evaluate(() => {
        const pre = document.querySelector('pre.numbered');
        const range = document.createRange();
        range.selectNodeContents(pre);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        const lines = [...pre.querySelectorAll('code > span')];
        return {
          copied: getSelection().toString(),
          numbers: lines.map((line) => getComputedStyle(line, '::before').content),
          marked: lines.map((line) => line.classList.contains('marked')),
          title: pre.previousElementSibling.textContent,
        };
      });
      assert.equal(code.copied, 'package main\n\nfunc main() {\n\tprintln("hello")\n}');
      assert.equal(code.numbers.length, 5);
      assert.deepEqual(code.marked, [false, false, true, true, false]);
      assert.equal(code.title, 'main.go');
    });
  });
}

describe('markup in the PDF', () => {
  test('the formulas print as typeset characters, not as TeX', () => {
    const out = join(workspace.root, 'pdf');
    execFileSync(process.env.QUIREL_BINARY,
        ['render', '--pdf', '-o', out, join(fixturesDir, 'markup.md')],
        {env: {...process.env, HOME: workspace.home}, stdio: 'pipe'});
    const text = execFileSync('pdftotext', [join(out, 'markup.pdf'), '-'])
        .toString();
    for (const characters of ['α', 'β', 'γ', '∫', '∑']) assert.ok(text.includes(characters), characters);
    for (const tex of ['\\alpha', '\\int', '\\sum', '\\frac{1}{3}']) assert.ok(!text.includes(tex), tex);
    assert.ok(text.includes('Caution'));
    assert.ok(text.includes('🚀') || text.includes('Shipped'));
  });
});
