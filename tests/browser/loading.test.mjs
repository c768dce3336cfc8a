// A rendered page loads cleanly, carries its fonts inside it and switches to
// the small-window layout at exactly 1000px.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {launchBrowser, makeWorkspace, openPage, renderFixture} from './harness.mjs';

let workspace;
let context;
let articlePage;

before(async () => {
  workspace = makeWorkspace();
  articlePage = renderFixture(workspace, 'article.md');
  context = await launchBrowser(workspace);
});

after(async () => {
  await context?.close();
  workspace?.remove();
});

// Each family's faces as the browser sees them once every font in use is in.
async function fontState(page) {
  return page.evaluate(async () => {
    await document.fonts.ready;
    const faces = (family) => [...document.fonts]
                                  .filter((face) => face.family.replaceAll('"', '') === family)
                                  .map((face) => `${face.style} ${face.weight} ${face.status}`)
                                  .sort();
    return {
      openSans: document.fonts.check('12px "Open Sans"'),
      crimsonPro: document.fonts.check('12px "Crimson Pro"'),
      openSansFaces: faces('Open Sans'),
      crimsonProFaces: faces('Crimson Pro'),
    };
  });
}

describe('loading a page', () => {
  test('runs its script without errors and asks for nothing outside the file', async () => {
    const {page, record} = await openPage(context, articlePage);
    assert.deepEqual(record.errors, []);
    assert.deepEqual(record.outside, []);
    // init() ran: deeper table-of-contents entries are folded away.
    assert.equal(await page.locator('.toc .toc-h3.invisible').count(), 4);
    await page.close();
  });

  test('embedded fonts of both families are loaded without the network', async () => {
    const {page, record} = await openPage(context, articlePage);
    const fonts = await fontState(page);
    assert.equal(fonts.openSans, true);
    assert.equal(fonts.crimsonPro, true);
    // check() also answers true for a family with no faces at all, so the
    // declared faces are looked at too.
    assert.equal(fonts.openSansFaces.length, 4);
    assert.equal(fonts.crimsonProFaces.length, 2);
    assert.ok(fonts.openSansFaces.includes('normal 400 loaded'), fonts.openSansFaces.join());
    assert.ok(fonts.crimsonProFaces.includes('normal 400 loaded'), fonts.crimsonProFaces.join());
    assert.deepEqual(record.outside, []);
    await page.close();
  });

  test('with online fonts the page asks for the WOFF2 files of the scripts it shows', async () => {
    const onlinePage = renderFixture(workspace, 'article.md', ['--online-fonts']);
    const {page, record} = await openPage(context, onlinePage);
    await page.evaluate(() => document.fonts.ready);
    const fontFiles = record.outside.filter((url) => url.includes('/@fontsource/'));
    assert.ok(fontFiles.length > 0, `requests: ${record.outside.join(', ')}`);
    // The article is in English: of each face only its Latin file.
    for (const url of fontFiles) {
      assert.match(url, /-latin-\d{3}-(normal|italic)\.woff2$/);
    }
    await page.close();
  });
});

// Each sample is written in one face with a monospace and then a serif
// fallback: where the face has every letter, both widths are the same.
describe('scripts the fonts cover', () => {
  const samples = {
    latin: 'Hamburgefonstiv',
    latinExt: 'Łódź Dvořák Őrség',
    cyrillic: 'Привет, мир',
    cyrillicExt: 'Ѣѳ',
    greek: 'Καλημέρα',
    greekExt: 'Ὅ῞',
    hebrew: 'שלום',
    vietnamese: 'Tiếng Việt',
    beyondTheScriptFiles: 'H₂O 2 ≤ 3 5‰',
  };
  const faces = [
    {family: 'Open Sans', style: 'normal', weight: 400, scripts: Object.keys(samples)},
    {family: 'Open Sans', style: 'italic', weight: 400, scripts: Object.keys(samples)},
    {family: 'Open Sans', style: 'normal', weight: 700, scripts: Object.keys(samples)},
    {family: 'Open Sans', style: 'italic', weight: 700, scripts: Object.keys(samples)},
    {family: 'Crimson Pro', style: 'normal', weight: 400,
     scripts: ['latin', 'latinExt', 'vietnamese', 'beyondTheScriptFiles']},
    {family: 'Crimson Pro', style: 'italic', weight: 400,
     scripts: ['latin', 'latinExt', 'vietnamese', 'beyondTheScriptFiles']},
  ];

  test('every script shows in its face, from the page alone', async () => {
    const {page, record} = await openPage(context, articlePage);
    const missing = await page.evaluate(async ({samples, faces}) => {
      const width = (text, font) => {
        const span = document.createElement('span');
        span.style.font = font;
        span.style.whiteSpace = 'pre';
        span.textContent = text;
        document.body.append(span);
        const result = span.getBoundingClientRect().width;
        span.remove();
        return result;
      };
      const out = [];
      for (const {family, style, weight, scripts} of faces) {
        const font = `${style} ${weight} 40px "${family}"`;
        for (const script of scripts) {
          await document.fonts.load(font, samples[script]);
          const mono = width(samples[script], `${font}, monospace`);
          const serif = width(samples[script], `${font}, serif`);
          if (Math.abs(mono - serif) > 0.01) out.push(`${family} ${style} ${weight}: ${script}`);
        }
      }
      return out;
    }, {samples, faces});
    assert.deepEqual(missing, []);
    assert.deepEqual(record.outside, []);
    await page.close();
  });
});

describe('embedded drawings', () => {
  test('an SVG with a # colour, line breaks and quotes in it is shown', async () => {
    const drawingPage = renderFixture(workspace, 'drawing.md');
    const {page, record} = await openPage(context, drawingPage);
    const image = await page.locator('figure img').evaluate(async (img) => {
      await img.decode().catch(() => {});
      // Draw it to read back the colour: a data URI cut short at "#" or joined
      // across its line breaks would show nothing, or nothing red.
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const context2d = canvas.getContext('2d');
      let pixel = null;
      if (img.naturalWidth > 0) {
        context2d.drawImage(img, 0, 0);
        pixel = [...context2d.getImageData(30, 20, 1, 1).data];
      }
      return {scheme: img.src.slice(0, img.src.indexOf(',') + 1), width: img.naturalWidth, pixel};
    });
    assert.deepEqual(image, {scheme: 'data:image/svg+xml;charset=utf-8,', width: 60, pixel: [255, 0, 0, 255]});
    assert.deepEqual(record.errors, []);
    await page.close();
  });
});
