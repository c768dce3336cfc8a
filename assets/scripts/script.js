/*
 * Reader script: makes a rendered page react to its reader. The table of
 * contents follows the heading in view, footnotes show while their references
 * are in view, keys and buttons open the board, show the speaker notes, go
 * full screen, move from section to section and open a presenter view,
 * figures enlarge on click, and printing lays the page out in A4 pages with
 * the paged-media polyfill.
 *
 * Every function is global so that the page's inline handlers reach it. The
 * state is in the elements' classes, in the heading tracker, in the target of
 * a section move under way and in the presenter window.
 */
'use strict';

// Both trackers watch the window shrunk by a tenth at the top and the bottom
// and report an element when it becomes wholly visible there and when it
// stops being so. The sides are left whole: on small windows the column
// starts 5vw from the left edge, and a margin of a tenth of the width there
// would keep every heading from ever being wholly visible.
const observerOptions = {
  root: null,
  rootMargin: '-10% 0%',
  threshold: 1.0,
};

function init() {
  initHeadingsObserver();
  initFootnotesObserver();
  removeEndnotes();
  initKeyboardReach();
  document.body.addEventListener('keydown', onKeyDown);
  for (const figure of document.querySelectorAll('figure')) {
    figure.addEventListener('click', toggleFigureFullscreen);
  }
  if (document.querySelector('.toc') === null) {
    document.getElementById('btnContents')?.classList.add('invisible');
  }
  window.addEventListener('scrollend', () => {
    scrollTarget = null;
    updatePresenter();
  });
  window.addEventListener('pagehide', () => presenter?.close());
}

// Key values are compared as given, so Shift+b ("B") does nothing. A key held
// with Ctrl, Alt or Meta belongs to the browser (find, bold, tabs...). While
// the board is open every key but Escape belongs to its text area.
function onKeyDown(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) {
    return;
  }
  const board = document.getElementById('board');
  if (event.key === 'Escape') {
    board.classList.add('invisible');
    document.getElementById('btnBoard').classList.remove('active-button');
    for (const figure of document.querySelectorAll('.fig-fullscreen')) {
      figure.classList.remove('fig-fullscreen');
    }
    closeContents();
    return;
  }
  if (!board.classList.contains('invisible')) {
    return;
  }
  if (event.key === 'Enter' && isKeyboardLink(event.target)) {
    event.preventDefault();
    event.target.click();
    return;
  }
  switch (event.key) {
    case 'b':
      // The board's text area takes the focus; the letter must not land there.
      event.preventDefault();
      toggleBoard();
      break;
    case 'n':
      toggleNotes();
      break;
    case 'f':
      setFullscreen();
      break;
    case 'p':
      togglePresenter();
      break;
    default:
      if (!takesKeys(event.target) && navigate(event)) {
        event.preventDefault();
      }
  }
}

// Table-of-contents entries and footnote references are headings and
// anchors without a target, so the keyboard would pass them by; they join the
// tab order as links, and Enter follows them like a click.
function initKeyboardReach() {
  const links = document.querySelectorAll(
      '.toc h1, .toc h2, .toc h3, .toc h4, .toc h5, .toc h6, .footnote-link');
  for (const link of links) {
    link.setAttribute('tabindex', '0');
    link.setAttribute('role', 'link');
  }
  for (const reference of document.querySelectorAll('.footnote-link')) {
    reference.addEventListener('click', followFootnote);
  }
}

function isKeyboardLink(element) {
  return element instanceof Element && element.getAttribute('role') === 'link' &&
      (element.classList.contains('footnote-link') || element.closest('.toc') !== null);
}

// Leads from a reference to its note in the appendix that follows it: the
// page's own, or in a combined page the appendix of the reference's section.
function followFootnote(event) {
  const reference = event.currentTarget;
  const id = reference.getAttribute('data-id');
  const notes = document.querySelectorAll(`.endnotes [id="footnote-${id}"]`);
  const note = [...notes].find(
      (item) => reference.compareDocumentPosition(item) & Node.DOCUMENT_POSITION_FOLLOWING);
  if (note === undefined) {
    return;
  }
  note.setAttribute('tabindex', '-1');
  note.scrollIntoView({block: 'center', behavior: smoothOrInstant()});
  note.focus({preventScroll: true});
}

function smoothOrInstant() {
  return window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 'instant' : 'smooth';
}

// On a phone the table of contents waits behind the "Contents" button.
function toggleContents() {
  const toc = document.querySelector('.toc');
  if (toc === null) {
    return;
  }
  const open = toc.classList.toggle('toc-open');
  document.getElementById('btnContents')?.setAttribute('aria-expanded', String(open));
}

function closeContents() {
  document.querySelector('.toc')?.classList.remove('toc-open');
  document.getElementById('btnContents')?.setAttribute('aria-expanded', 'false');
}

// The clicked element is the figure's image or caption; a click on the
// figure's own padding reaches the figure itself and changes nothing.
function toggleFigureFullscreen(event) {
  const parent = event.target.parentElement;
  if (parent !== null && parent.tagName === 'FIGURE') {
    parent.classList.toggle('fig-fullscreen');
  }
}

// A combined page gives every section its own appendix; the page-level one
// would repeat all of them at the end.
function removeEndnotes() {
  const sectionAppendices = document.querySelectorAll('.content .endnotes');
  const pageAppendix = document.getElementById('endnotes');
  if (sectionAppendices.length > 0 && pageAppendix !== null) {
    pageAppendix.remove();
  }
}

// The footnote panel shows exactly the footnotes whose references are wholly
// inside the watched area. The first reports, which arrive for every
// reference as observation begins, hide the others straight away.
function initFootnotesObserver() {
  const panel = document.querySelector('.footnotes');
  if (panel !== null) {
    numberFootnotes(panel);
  }
  const observer = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      const id = entry.target.getAttribute('data-id');
      const item = panel === null ? null : panel.querySelector(`[id="footnote-${id}"]`);
      if (item === null) {
        console.warn('could not find footnote #' + id);
        continue;
      }
      if (entry.intersectionRatio === 1) {
        item.classList.remove('invisible');
      } else {
        item.classList.add('invisible');
      }
    }
  }, observerOptions);
  for (const link of document.querySelectorAll('.footnote-link')) {
    observer.observe(link);
  }
}

// Labels each panel item with the number its references show: "footnote-2"
// gives "2", and "footnote-3-2" (note 2 of section 3) also gives "2".
function numberFootnotes(panel) {
  for (const item of panel.querySelectorAll('li[id^="footnote-"]')) {
    const parts = item.id.split('-');
    item.setAttribute('data-footnote-id', parts[parts.length - 1]);
  }
}

// Marks the table-of-contents entry of the last h2 or h3 that came wholly
// into view, and lists only the h3 entries of the current chapter. Once
// scrolling stops the mark is settled by position instead (see
// settleCurrentHeading), since the observers may miss a heading that a jump
// passed over.
function initHeadingsObserver() {
  const toc = document.querySelector('.toc');
  const tracker = {toc, current: null, settledAt: null};

  if (toc !== null) {
    for (const entry of toc.querySelectorAll('h3, h4, h5')) {
      entry.classList.add('invisible');
    }
  }

  const observer = new IntersectionObserver((reports) => {
    for (const report of reports) {
      if (report.intersectionRatio > 0.9) {
        markHeading(tracker, report.target);
      }
    }
    // A report that arrives after scrolling stopped must not undo the
    // settled mark.
    if (tracker.settledAt === window.scrollY) {
      settleCurrentHeading(tracker);
    }
  }, observerOptions);

  for (const heading of document.querySelectorAll('.content h2')) {
    observer.observe(heading);
  }
  for (const heading of document.querySelectorAll('.content h3')) {
    observer.observe(heading);
  }
  window.addEventListener('scrollend', () => {
    tracker.settledAt = window.scrollY;
    settleCurrentHeading(tracker);
  });
}

function markHeading(tracker, heading) {
  const {toc} = tracker;
  if (toc === null) {
    return;
  }
  const entry = toc.querySelector(`[id="toc-${heading.id}"]`);
  if (entry === null || entry === tracker.current) {
    return;
  }
  if (tracker.current !== null) {
    tracker.current.classList.remove('current-heading');
  }
  entry.classList.add('current-heading');
  tracker.current = entry;
  if (entry.tagName === 'H2') {
    showSubheadings(toc, entry);
  }
  scrollIntoPanel(toc, entry);
}

// The current heading is the last one whose top has passed the upper tenth
// of the window; above the first heading, the first.
function settleCurrentHeading(tracker) {
  const headings = [...document.querySelectorAll('.content h2[id], .content h3[id]')].filter(
      (heading) => heading.getClientRects().length > 0);
  if (headings.length === 0) {
    return;
  }
  const line = window.innerHeight / 10 + 1;
  let current = headings[0];
  for (const heading of headings) {
    if (heading.getBoundingClientRect().top > line) {
      break;
    }
    current = heading;
  }
  markHeading(tracker, current);
}

// Hides every h3 entry, then shows those directly after the chapter's entry.
function showSubheadings(toc, chapterEntry) {
  for (const entry of toc.querySelectorAll('h3')) {
    entry.classList.add('invisible');
  }
  let sibling = chapterEntry.nextElementSibling;
  while (sibling !== null && sibling.tagName === 'H3') {
    sibling.classList.remove('invisible');
    sibling = sibling.nextElementSibling;
  }
}

// A long table of contents scrolls inside its panel; the current entry is
// brought into the panel's view without moving the page itself.
function scrollIntoPanel(toc, entry) {
  const top = entry.offsetTop;
  const bottom = top + entry.offsetHeight;
  if (top < toc.scrollTop) {
    toc.scrollTop = top;
  } else if (bottom > toc.scrollTop + toc.clientHeight) {
    toc.scrollTop = bottom - toc.clientHeight;
  }
}

function goToHeading(anchor) {
  const heading = document.getElementById(anchor);
  if (heading === null) {
    console.warn('could not find heading with anchor', anchor);
    return;
  }
  closeContents();
  heading.scrollIntoView({behavior: smoothOrInstant()});
}

// Switches full screen on, or off when it is on. A browser may refuse full
// screen (no user gesture, or not allowed in a frame); the page then simply
// stays as it is.
function setFullscreen() {
  const request = document.fullscreenElement ? document.exitFullscreen() :
                                               document.documentElement.requestFullscreen();
  if (request !== undefined) {
    request.catch(() => {});
  }
}

function toggleNotes() {
  const notes = document.querySelectorAll('.notes');
  if (notes.length === 0) {
    console.warn('could not find notes');
  }
  for (const note of notes) {
    note.classList.toggle('invisible');
  }
  document.getElementById('btnNotes').classList.toggle('active-button');
}

function toggleBoard() {
  const board = document.getElementById('board');
  board.classList.toggle('invisible');
  if (!board.classList.contains('invisible') && board.firstElementChild !== null) {
    board.firstElementChild.focus();
  }
  document.getElementById('btnBoard').classList.toggle('active-button');
}

// What was written on the board goes to the "Notes" block at the end, as
// typed, before the polyfill lays the page out. The promise returned settles
// when the layout has finished. The page carries the polyfill packed; it is
// unpacked on the first print.
async function printDocument() {
  if (window.PagedPolyfill === undefined && typeof loadPagedPolyfill === 'function') {
    await loadPagedPolyfill();
  }
  if (window.PagedPolyfill === undefined) {
    console.error('could not find paged polyfill!');
    return;
  }
  const boardNotes = document.getElementById('board-notes');
  const board = document.getElementById('board');
  const textArea = board === null ? null : board.querySelector('textarea');
  if (boardNotes !== null && textArea !== null && textArea.value.trim() !== '') {
    boardNotes.classList.remove('invisible');
    const content = document.createElement('pre');
    content.id = 'board-content';
    content.textContent = textArea.value;
    boardNotes.appendChild(content);
  }
  // The paged layout is shown on screen, where the presenter view would keep
  // the notes off it; printing ends the presentation.
  if (presenter !== null) {
    presenter.close();
    presenterClosed();
  }
  return window.PagedPolyfill.preview();
}

// ---------- Sections and the presenter view --------------------------------

// The sections a talk moves between: its level-2 headings, or its level-1
// headings where it has no level 2.
function sectionHeadings() {
  const shown = (selector) => [...document.querySelectorAll(selector)].filter(
      (heading) => heading.getClientRects().length > 0);
  const chapters = shown('.content h2');
  return chapters.length > 0 ? chapters : shown('.content h1');
}

// Where the window's top is heading: the end of a scroll still under way
// counts, so that a key pressed twice moves two sections.
let scrollTarget = null;

function windowTop() {
  return scrollTarget ?? window.scrollY;
}

function scrollWindowTo(top) {
  const limit = document.documentElement.scrollHeight - window.innerHeight;
  scrollTarget = Math.max(0, Math.min(top, limit));
  window.scrollTo({top: scrollTarget, behavior: smoothOrInstant()});
  // An instant scroll, or one to where the window already is, ends at once.
  if (Math.abs(window.scrollY - scrollTarget) < 1) {
    scrollTarget = null;
    updatePresenter();
  }
}

function headingTop(heading) {
  return heading.getBoundingClientRect().top + window.scrollY;
}

// Moves to the next section (step 1), the previous one (-1), the first
// ('first') or the last ('last'). With paging on, a section taller than the
// window is first paged through. Returns false when there is nowhere to go.
function goToSection(step, paging = false) {
  const headings = sectionHeadings();
  if (headings.length === 0) {
    return false;
  }
  const top = windowTop();
  if (step === 'first' || step === 'last') {
    scrollWindowTo(headingTop(headings[step === 'first' ? 0 : headings.length - 1]));
    return true;
  }
  if (step > 0) {
    const next = headings.find((heading) => headingTop(heading) > top + 2);
    if (paging && (next === undefined || headingTop(next) > top + window.innerHeight)) {
      const end = document.documentElement.scrollHeight - window.innerHeight;
      if (top >= end - 1) {
        return false;
      }
      scrollWindowTo(top + window.innerHeight);
      return true;
    }
    if (next === undefined) {
      return false;
    }
    scrollWindowTo(headingTop(next));
    return true;
  }
  const previous = headings.filter((heading) => headingTop(heading) < top - 2).pop();
  if (previous === undefined) {
    if (top <= 0) {
      return false;
    }
    scrollWindowTo(0);
    return true;
  }
  scrollWindowTo(headingTop(previous));
  return true;
}

// The navigation keys of both windows. Returns true when the key was used.
function navigate(event) {
  switch (event.key) {
    case 'ArrowRight':
      return goToSection(1);
    case 'ArrowLeft':
      return goToSection(-1);
    case ' ':
      return event.shiftKey ? goToSection(-1) : goToSection(1, true);
    case 'PageDown':
      return goToSection(1, true);
    case 'PageUp':
      return goToSection(-1);
    case 'Home':
      return goToSection('first');
    case 'End':
      return goToSection('last');
  }
  return false;
}

// Keys typed into a field or pressed on a button keep their own meaning.
function takesKeys(element) {
  return element instanceof Element &&
      (element.closest('input, textarea, select, button, [contenteditable]') !== null);
}

// The section in view: the last whose heading has passed the upper tenth of
// the window, or null above the first.
function currentSection() {
  const line = window.innerHeight / 10 + 2;
  return sectionHeadings().filter((heading) => heading.getBoundingClientRect().top <= line).pop() ??
      null;
}

// The speaker notes between a section's heading (null: the start of the
// page) and the next section's.
function sectionNotes(heading, next) {
  return [...document.querySelectorAll('.content .notes')].filter((note) => {
    const afterStart = heading === null ||
        (heading.compareDocumentPosition(note) & Node.DOCUMENT_POSITION_FOLLOWING);
    const beforeEnd = next === null ||
        (next.compareDocumentPosition(note) & Node.DOCUMENT_POSITION_PRECEDING);
    return afterStart && beforeEnd;
  });
}

// The presenter view is a window this page opens and writes itself, so it
// works from a file opened without a server; both windows share this script.
let presenter = null;

function togglePresenter() {
  if (presenter !== null && !presenter.closed) {
    presenter.close();
    presenterClosed();
    return;
  }
  const view = window.open('', 'quirel-presenter', 'popup,width=960,height=640');
  if (view === null) {
    console.warn('could not open the presenter view');
    return;
  }
  presenter = view;
  writePresenter(view);
  document.documentElement.classList.add('presenting');
  document.getElementById('btnPresenter')?.classList.add('active-button');
  updatePresenter();
}

function presenterClosed() {
  presenter = null;
  document.documentElement.classList.remove('presenting');
  document.getElementById('btnPresenter')?.classList.remove('active-button');
}

// Kept as separate strings so that the page carries no indentation.
const presenterStyle = [
  'body { margin: 0; padding: 24px 32px; color: var(--tx, #100f0f); background: var(--bg, #fffcf0); font-family: var(--sans-serif), sans-serif; display: flex; flex-direction: column; gap: 16px; height: 100vh; box-sizing: border-box; }',
  'header { display: flex; justify-content: space-between; align-items: baseline; font-size: 28px; }',
  '#elapsed { font-variant-numeric: tabular-nums; font-weight: bold; }',
  '#clock { font-variant-numeric: tabular-nums; }',
  'h1 { font-family: var(--serif), serif; font-weight: normal; font-size: 40px; margin: 0; }',
  '#notes { flex: 1; overflow-y: auto; font-size: 26px; line-height: 1.4; border-top: 1px solid var(--tx-3, #b7b5ac); border-bottom: 1px solid var(--tx-3, #b7b5ac); }',
  '#notes p, #notes li { font-style: normal; font-size: 1em; }',
  '#notes .empty { color: var(--tx-2, #6f6e69); font-style: italic; }',
  '#controls { display: flex; align-items: center; font-size: 22px; gap: 16px; }',
  '#controls > span { flex: 1; text-align: center; }',
  '#next { color: var(--tx-2, #6f6e69); }',
  'button { font: inherit; padding: 4px 16px; cursor: pointer; background: var(--bg, #fffcf0); color: var(--tx, #100f0f); border: 1px solid var(--tx, #100f0f); }',
].join('');

function writePresenter(view) {
  const title = document.title;
  const fonts = document.querySelector('head style')?.textContent ?? '';
  view.document.open();
  view.document.write('<!DOCTYPE html><html><head><meta charset="UTF-8"></head><body></body></html>');
  view.document.close();
  const doc = view.document;
  doc.title = 'Presenter view | ' + title;
  const style = doc.createElement('style');
  style.textContent = fonts + presenterStyle;
  doc.head.append(style);
  doc.body.innerHTML = [
    '<header><span id="clock"></span><span id="elapsed">0:00:00</span></header>',
    '<h1 id="current"></h1>',
    '<div id="notes"></div>',
    '<div id="controls">',
    '<button id="previous" title="Previous section (ArrowLeft)">Previous</button>',
    '<span>Next: <span id="next"></span></span>',
    '<button id="forward" title="Next section (ArrowRight)">Next</button>',
    '</div>',
  ].join('');
  doc.getElementById('previous').addEventListener('click', () => goToSection(-1));
  doc.getElementById('forward').addEventListener('click', () => goToSection(1));
  doc.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) {
      return;
    }
    if (event.key === 'p') {
      togglePresenter();
      return;
    }
    if (!takesKeys(event.target) && navigate(event)) {
      event.preventDefault();
    }
  });
  const opened = Date.now();
  const tick = () => {
    if (view.closed) {
      if (presenter === view) {
        presenterClosed();
      }
      return;
    }
    const now = new Date();
    doc.getElementById('clock').textContent =
        now.toLocaleTimeString([], {hour: '2-digit', minute: '2-digit'});
    const seconds = Math.floor((Date.now() - opened) / 1000);
    const two = (n) => String(n).padStart(2, '0');
    doc.getElementById('elapsed').textContent = `${Math.floor(seconds / 3600)}:${
        two(Math.floor(seconds / 60) % 60)}:${two(seconds % 60)}`;
    window.setTimeout(tick, 1000 - (Date.now() - opened) % 1000);
  };
  tick();
  view.addEventListener('pagehide', () => {
    if (presenter === view) {
      presenterClosed();
    }
  });
}

// Shows the notes of the section in view and the title of the next one.
function updatePresenter() {
  if (presenter === null || presenter.closed) {
    return;
  }
  const doc = presenter.document;
  const headings = sectionHeadings();
  const current = currentSection();
  const next = current === null ? (headings[0] ?? null) :
                                  (headings[headings.indexOf(current) + 1] ?? null);
  const title = document.querySelector('.content h1');
  doc.getElementById('current').textContent =
      (current ?? title)?.textContent.trim() ?? document.title;
  doc.getElementById('next').textContent = next === null ? '(end)' : next.textContent.trim();
  const notes = doc.getElementById('notes');
  notes.replaceChildren();
  for (const note of sectionNotes(current, next)) {
    const copy = doc.importNode(note, true);
    copy.classList.remove('invisible', 'notes');
    notes.append(copy);
  }
  if (notes.childElementCount === 0) {
    const empty = doc.createElement('p');
    empty.className = 'empty';
    empty.textContent = 'No notes for this section.';
    notes.append(empty);
  }
}
