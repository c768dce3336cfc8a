// Presenting a talk: keys that move from section to section, and a presenter
// view in a second window that the page writes itself.
import assert from 'node:assert/strict';
import {afterEach, beforeEach, describe, test} from 'node:test';

import {openPage, renderFixture, useDocumentPages, wholeDocuments} from './harness.mjs';

const session = useDocumentPages([
  ...wholeDocuments.filter((document) => document.name !== 'the handbook'),
  {name: 'a German talk', make: (ws) => renderFixture(ws, 'vortrag.md')},
]);
const talk = () => session.pages.get('the demo talk');
const survey = () => session.pages.get('the wide survey');
let page;
let record;

beforeEach(async () => {
  ({page, record} = await openPage(session.desktop, talk(), {width: 1280, height: 800}));
});

afterEach(async () => {
  assert.deepEqual(record.errors, []);
  await page.close();
});

// Waits until the heading's top meets the window's top.
async function waitForHeadingAtTop(target, id) {
  await target.waitForFunction(
      (id) => Math.abs(document.getElementById(id).getBoundingClientRect().top) <= 2, id,
      {timeout: 10_000});
}

// Waits until the smooth scroll has come to rest.
async function waitForRest(target) {
  await target.waitForFunction(() => new Promise((resolve) => {
    let last = window.scrollY;
    const check = () => {
      requestAnimationFrame(() => requestAnimationFrame(() => {
        if (window.scrollY === last) {
          resolve(true);
        } else {
          last = window.scrollY;
          check();
        }
      }));
    };
    check();
  }));
}

const sections = ['why-plain-text', 'what-goes-in', 'take-away'];

describe('section keys', () => {
  const cases = [
    {name: 'ArrowRight moves to the first section', keys: ['ArrowRight'], lands: 'why-plain-text'},
    {name: 'ArrowRight twice, to the second', keys: ['ArrowRight', 'ArrowRight'], lands: 'what-goes-in'},
    {name: 'End goes to the last section', keys: ['End'], lands: 'take-away'},
    {name: 'ArrowLeft goes back one', keys: ['End', 'ArrowLeft'], lands: 'what-goes-in'},
    {name: 'PageUp goes back one', keys: ['End', 'PageUp'], lands: 'what-goes-in'},
    {name: 'Shift+Space goes back one', keys: ['End', 'Shift+Space'], lands: 'what-goes-in'},
  ];
  for (const {name, keys, lands} of cases) {
    test(name, async () => {
      for (const key of keys) {
        await page.keyboard.press(key);
        await waitForRest(page);
      }
      await waitForHeadingAtTop(page, lands);
    });
  }

  test('Home after End goes to the top of the page', async () => {
    await page.keyboard.press('End');
    await waitForRest(page);
    await page.keyboard.press('Home');
    await page.waitForFunction(() => window.scrollY === 0);
  });

  for (const key of ['Space', 'PageDown']) {
    test(`${key} pages through a long section before it moves on`, async () => {
      // "What goes in" is taller than a window of 500px.
      await page.setViewportSize({width: 1280, height: 500});
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      await waitForHeadingAtTop(page, 'what-goes-in');
      const positions = [];
      for (let press = 0; press < 40; press++) {
        const before = await page.evaluate(() => window.scrollY);
        await page.keyboard.press(key);
        await waitForRest(page);
        const now = await page.evaluate(() => ({
          y: window.scrollY,
          takeAwayTop: document.getElementById('take-away').getBoundingClientRect().top,
        }));
        positions.push(now.y - before);
        if (Math.abs(now.takeAwayTop) <= 2) {
          break;
        }
      }
      const pages = positions.slice(0, -1);
      assert.ok(pages.length >= 2, `paged ${pages.length} times before the jump`);
      for (const step of pages) {
        assert.ok(Math.abs(step - 500) <= 1, `paged by ${step}px`);
      }
      await waitForHeadingAtTop(page, 'take-away');
    });
  }

  test('keys with a modifier, and every key while the board is open, leave the page still', async () => {
    for (const key of ['Control+ArrowRight', 'Meta+ArrowRight', 'b', 'ArrowRight', ' ', 'End']) {
      await page.keyboard.press(key);
    }
    await waitForRest(page);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
  });

  test('a document without level-2 headings moves between its level-1 headings', async () => {
    const {page: flat, record: flatRecord} = await openPage(session.desktop, survey());
    await flat.evaluate(() => {
      for (const h2 of document.querySelectorAll('.content h2')) {
        const h1 = document.createElement('h1');
        h1.id = h2.id;
        h1.textContent = h2.textContent;
        h2.replaceWith(h1);
      }
    });
    await flat.keyboard.press('ArrowRight');
    await waitForRest(flat);
    await flat.keyboard.press('ArrowRight');
    await waitForHeadingAtTop(flat, 'readings');
    assert.deepEqual(flatRecord.errors, []);
    await flat.close();
  });

  test('work in full screen', async () => {
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('ArrowRight');
    await waitForHeadingAtTop(page, 'why-plain-text');
    assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true);
  });

  test('with reduced motion the move is immediate', async () => {
    await page.emulateMedia({reducedMotion: 'reduce'});
    await page.keyboard.press('ArrowRight');
    const top = await page.evaluate(
        () => document.getElementById('why-plain-text').getBoundingClientRect().top);
    assert.ok(Math.abs(top) <= 2, `heading at ${top}px`);
  });
});

describe('presenter view', () => {
  async function openPresenter() {
    const [view] =
        await Promise.all([session.desktop.waitForEvent('page'), page.keyboard.press('p')]);
    await view.waitForSelector('#notes');
    return view;
  }

  async function shown(view) {
    return view.evaluate(() => ({
      current: document.getElementById('current').textContent,
      next: document.getElementById('next').textContent,
      notes: document.getElementById('notes').textContent.replace(/\s+/g, ' ').trim(),
    }));
  }

  test('opens from a file page and shows the opening notes, a clock and the time', async () => {
    assert.ok(page.url().startsWith('file://'));
    const view = await openPresenter();
    const state = await shown(view);
    assert.equal(state.current, 'Notes That Present Themselves');
    assert.equal(state.next, 'Why plain text');
    assert.match(state.notes, /Ask who has ever lost an evening/);
    const times = await view.evaluate(() => [
      document.getElementById('clock').textContent,
      document.getElementById('elapsed').textContent,
    ]);
    assert.match(times[0], /\d{1,2}:\d\d/);
    assert.match(times[1], /^0:00:0\d$/);
  });

  test('follows the keys of the audience window', async () => {
    const view = await openPresenter();
    await page.bringToFront();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await waitForHeadingAtTop(page, 'what-goes-in');
    await view.waitForFunction(() => document.getElementById('current').textContent === 'What goes in');
    assert.deepEqual(await shown(view), {
      current: 'What goes in',
      next: 'Take away',
      notes: 'Speaker notes: show the rendered page now. Press the full-screen key, then print preview.',
    });
  });

  test('moves the audience window with its own keys and buttons', async () => {
    const view = await openPresenter();
    await view.keyboard.press('End');
    await waitForHeadingAtTop(page, 'take-away');
    await view.waitForFunction(() => document.getElementById('current').textContent === 'Take away');
    assert.equal((await shown(view)).next, '(end)');
    await view.click('#previous');
    await waitForHeadingAtTop(page, 'what-goes-in');
    await view.waitForFunction(() => document.getElementById('current').textContent === 'What goes in');
  });

  test('speaks the language of the page', async () => {
    const german = await openPage(session.desktop, session.pages.get('a German talk'),
                                  {width: 1280, height: 800});
    try {
      const [view] = await Promise.all(
          [session.desktop.waitForEvent('page'), german.page.keyboard.press('p')]);
      await view.waitForSelector('#notes');
      await view.keyboard.press('End');
      await view.waitForFunction(() => document.getElementById('current').textContent === 'Was bleibt');
      assert.deepEqual(await view.evaluate(() => ({
        lang: document.documentElement.lang,
        title: document.title,
        previous: document.getElementById('previous').textContent,
        previousTitle: document.getElementById('previous').title,
        forward: document.getElementById('forward').textContent,
        next: document.getElementById('next').parentElement.textContent,
        notes: document.getElementById('notes').textContent.trim(),
      })), {
        lang: 'de',
        title: 'Referentenansicht | Ebbe und Flut',
        previous: 'Zurück',
        previousTitle: 'Vorheriger Abschnitt (ArrowLeft)',
        forward: 'Weiter',
        next: 'Weiter: (Ende)',
        notes: 'Keine Notizen zu diesem Abschnitt.',
      });
      assert.deepEqual(german.record.errors, []);
    } finally {
      await german.page.close();
    }
  });

  test('the audience never sees the notes while it is open', async () => {
    const notesShown = () => page.evaluate(
        () => [...document.querySelectorAll('.content div.notes')].some(
            (note) => note.checkVisibility()));
    await page.keyboard.press('n');
    assert.equal(await notesShown(), true);
    const view = await openPresenter();
    assert.equal(await notesShown(), false);
    await page.click('#btnNotes');
    await page.click('#btnNotes');
    assert.equal(await notesShown(), false);
    await view.close();
    await page.waitForFunction(() => !document.documentElement.classList.contains('presenting'));
    assert.equal(await notesShown(), true);
  });
});
