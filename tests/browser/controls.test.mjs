// Keys, buttons, the board and enlarged figures on a rendered page.
import assert from 'node:assert/strict';
import {beforeEach, describe, test} from 'node:test';

import {hasClass, useArticlePage} from './harness.mjs';

const session = useArticlePage();
let page;
let record;

beforeEach(() => {
  ({page, record} = session);
});

// What the keys and buttons switch, read in one go.
async function state() {
  return page.evaluate(
      () => ({
        board: !document.getElementById('board').classList.contains('invisible'),
        boardButton: document.getElementById('btnBoard').classList.contains('active-button'),
        notes:
            [...document.querySelectorAll('.notes')].map((n) => !n.classList.contains('invisible')),
        notesButton: document.getElementById('btnNotes').classList.contains('active-button'),
        fullscreen: document.fullscreenElement === document.documentElement,
        typed: document.querySelector('#board textarea').value,
        focused: document.activeElement.tagName,
      }));
}

const closed = {
  board: false,
  boardButton: false,
  notes: [false, false],
  notesButton: false,
  fullscreen: false,
  typed: '',
};

describe('keys', () => {
  const cases = [
    {
      name: 'b opens the board, focused, without typing the letter',
      keys: ['b'],
      expect: {board: true, boardButton: true, focused: 'TEXTAREA'},
    },
    {name: 'Shift+b does nothing', keys: ['Shift+B'], expect: {}},
    {name: 'n shows every note', keys: ['n'], expect: {notes: [true, true], notesButton: true}},
    {name: 'n twice hides them again', keys: ['n', 'n'], expect: {}},
    {name: 'f switches to full screen', keys: ['f'], expect: {fullscreen: true}},
    // Find, bold, new window...: the browser's, not the page's.
    {name: 'Ctrl+f is left to the browser', keys: ['Control+f'], expect: {}},
    {name: 'Ctrl+b is left to the browser', keys: ['Control+b'], expect: {}},
    {name: 'Alt+n is left to the browser', keys: ['Alt+n'], expect: {}},
    {name: 'Meta+b is left to the browser', keys: ['Meta+b'], expect: {}},
    {
      name: 'letters typed on the open board go into it',
      keys: ['b', 'b', 'n', 'f'],
      expect: {board: true, boardButton: true, focused: 'TEXTAREA', typed: 'bnf'},
    },
    {
      name: 'Escape closes the board and keeps what was typed',
      keys: ['b', 'x', 'Escape'],
      expect: {typed: 'x'},
    },
    {name: 'Escape with the board closed leaves it closed', keys: ['Escape'], expect: {}},
  ];
  for (const {name, keys, expect} of cases) {
    test(name, async () => {
      for (const key of keys) {
        await page.keyboard.press(key);
      }
      if (expect.fullscreen) {
        await page.waitForFunction(() => document.fullscreenElement !== null);
      }
      // Where the focus ends up is only checked where a case names it.
      const actual = await state();
      if (!('focused' in expect)) delete actual.focused;
      assert.deepEqual(actual, {...closed, ...expect});
    });
  }

  test('f pressed again leaves full screen', async () => {
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement === null);
  });

  test('after Escape the keys work on the page again', async () => {
    for (const key of ['b', 'Escape']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.press('n');
    assert.deepEqual((await state()).notes, [true, true]);
  });
});

describe('buttons', () => {
  test('board button opens and closes the board', async () => {
    await page.click('#btnBoard');
    assert.deepEqual(
        await state(), {...closed, board: true, boardButton: true, focused: 'TEXTAREA'});
    await page.click('#btnBoard');
    const after = await state();
    assert.equal(after.board, false);
    assert.equal(after.boardButton, false);
  });

  test('notes button shows the notes and frames itself', async () => {
    await page.click('#btnNotes');
    assert.deepEqual(
        await state(), {...closed, notes: [true, true], notesButton: true, focused: 'BUTTON'});
    assert.ok(await page.locator('.content div.notes').isVisible());
    // The framed button's border takes the text colour.
    const border =
        await page.locator('#btnNotes').evaluate((b) => getComputedStyle(b).borderTopColor);
    assert.equal(border, 'rgb(16, 15, 15)');
  });

  test('full-screen button fills the screen and, pressed again, gives it back', async () => {
    await page.click('#btnFullscreen');
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
    await page.click('#btnFullscreen');
    await page.waitForFunction(() => document.fullscreenElement === null);
  });

  test('each button says what it does and its key', async () => {
    const names = await page.$$eval(
        '.button-holder button',
        (buttons) => buttons.map((b) => [b.id, b.title, b.getAttribute('aria-label')]));
    assert.deepEqual(names, [
      ['btnContents', 'Contents', 'Contents'],
      ['btnPrint', 'Print', 'Print'],
      ['btnBoard', 'Board (b)', 'Board (b)'],
      ['btnNotes', 'Speaker notes (n)', 'Speaker notes (n)'],
      ['btnFullscreen', 'Full screen (f)', 'Full screen (f)'],
      ['btnPresenter', 'Presenter view (p)', 'Presenter view (p)'],
      ['btnScheme', 'Dark mode (d)', 'Dark mode (d)'],
    ]);
  });

  test('labels show only while the pointer is over their button', async () => {
    const label = page.locator('#btnPrint span');
    assert.equal(await label.isVisible(), false);
    await page.hover('#btnPrint');
    assert.equal(await label.isVisible(), true);
    assert.equal(await label.textContent(), 'Print');
  });

  test('notes button on a page without notes warns and still switches its mark', async () => {
    // Every rendered page has its front matter's description as a note, so
    // the notes are taken away first.
    await page.evaluate(() => document.querySelectorAll('.notes').forEach((note) => note.remove()));
    await page.click('#btnNotes');
    assert.deepEqual(record.warnings, ['could not find notes']);
    assert.equal(await hasClass(page, '#btnNotes', 'active-button'), true);
  });
});

describe('figures', () => {
  async function figureBox() {
    return page.locator('figure').evaluate((figure) => {
      const box = figure.getBoundingClientRect();
      return {
        enlarged: figure.classList.contains('fig-fullscreen'),
        coversWindow: box.top === 0 && box.left === 0 && box.width === innerWidth &&
            box.height === innerHeight,
      };
    });
  }

  test(
      'a click on the image enlarges the figure to the window and a second shrinks it',
      async () => {
        await page.locator('figure img').scrollIntoViewIfNeeded();
        assert.deepEqual(await figureBox(), {enlarged: false, coversWindow: false});
        await page.click('figure img');
        assert.deepEqual(await figureBox(), {enlarged: true, coversWindow: true});
        await page.click('figure img');
        assert.deepEqual(await figureBox(), {enlarged: false, coversWindow: false});
      });

  test('Escape shrinks an enlarged figure', async () => {
    await page.locator('figure img').scrollIntoViewIfNeeded();
    await page.click('figure img');
    await page.keyboard.press('Escape');
    assert.deepEqual(await figureBox(), {enlarged: false, coversWindow: false});
  });

  test('a click on the caption works the same', async () => {
    await page.locator('figcaption').scrollIntoViewIfNeeded();
    await page.click('figcaption');
    assert.deepEqual(await figureBox(), {enlarged: true, coversWindow: true});
    assert.equal(await page.locator('figcaption').textContent(), 'A tide gauge');
  });
});

describe('keyboard only', () => {
  // Presses Tab until the focus lands on the element, as a reader would.
  async function tabTo(selector) {
    for (let presses = 0; presses < 40; presses++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate((s) => document.activeElement.matches(s), selector)) {
        return;
      }
    }
    assert.fail(`Tab never reached ${selector}`);
  }

  test('Tab and Enter follow a table-of-contents entry', async () => {
    await tabTo('#toc-reading-a-tide-table');
    await page.keyboard.press('Enter');
    await page.waitForFunction(
        () => Math.abs(document.getElementById('reading-a-tide-table').getBoundingClientRect().top) <
            2);
  });

  test('Tab and Enter follow a footnote reference to its note in the appendix', async () => {
    await tabTo('.footnote-link');
    const id = await page.evaluate(() => document.activeElement.dataset.id);
    await page.keyboard.press('Enter');
    await page.waitForFunction((id) => {
      const note = document.activeElement;
      const box = note.getBoundingClientRect();
      return note.dataset.note === `footnote-${id}` && note.closest('#endnotes') !== null && box.top >= 0 &&
          box.bottom <= innerHeight;
    }, id);
  });
});
