/*
 * Reader script: makes a rendered page react to its reader. The table of
 * contents follows the heading in view, footnotes show while their references
 * are in view, keys and buttons open the board, show the speaker notes, go
 * full screen, move from section to section and open a presenter view,
 * figures enlarge on click, and printing lays the page out in pages with
 * the paged-media polyfill.
 *
 * The files of this folder are one script, split by job: the build joins
 * them, this one first, into assets/scripts/script.js, which every page
 * carries. This one reads the page; presenting.js moves between sections and
 * runs the presenter view; layout.js keeps headings' words whole and tables'
 * headers on every printed page; scheme.js switches between light and dark.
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
  initHeadingFit();
  document.body.addEventListener('keydown', onKeyDown);
  for (const figure of document.querySelectorAll('figure')) {
    figure.addEventListener('click', toggleFigureFullscreen);
    initFigureKeys(figure);
  }
  reachScrollBoxes();
  window.addEventListener('resize', reachScrollBoxes);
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
      figure.querySelector('img')?.setAttribute('aria-pressed', 'false');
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
    case 'd':
      toggleColorScheme();
      break;
    case '/':
      // The browser's own quick find keeps the key on pages without a search.
      if (!takesKeys(event.target) && openSearch()) {
        event.preventDefault();
      }
      break;
    default:
      if (!takesKeys(event.target) && navigate(event)) {
        event.preventDefault();
      }
  }
}

// A collection's pages share one search: the page that carries it opens its
// box, the others lead there. False on a page without a search.
function openSearch() {
  const button = document.getElementById('btnSearch');
  if (button === null) {
    return false;
  }
  if (typeof window.showSearch === 'function') {
    window.showSearch();
  } else {
    location.href = button.dataset.searchPage + '#search';
  }
  return true;
}

// Footnote references are anchors without a target, so the keyboard would
// pass them by; they join the tab order as links, and Enter follows them like
// a click. The contents entries are links of their own.
function initKeyboardReach() {
  for (const reference of document.querySelectorAll('.footnote-link')) {
    reference.setAttribute('tabindex', '0');
    reference.setAttribute('role', 'link');
    reference.addEventListener('click', followFootnote);
  }
  // An entry for another page of a collection leads there as any link does.
  for (const entry of document.querySelectorAll('.toc a[href^="#"]')) {
    entry.addEventListener('click', (event) => {
      event.preventDefault();
      goToHeading(entry.getAttribute('href').slice(1));
    });
  }
}

function isKeyboardLink(element) {
  return element instanceof Element && element.getAttribute('role') === 'link' &&
      element.classList.contains('footnote-link');
}

// Leads from a reference to its note in the appendix that follows it: the
// page's own, or in a combined page the appendix of the reference's section.
function followFootnote(event) {
  const reference = event.currentTarget;
  const id = reference.getAttribute('data-id');
  const notes = document.querySelectorAll(`.endnotes [data-note="footnote-${id}"]`);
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
    const enlarged = parent.classList.toggle('fig-fullscreen');
    parent.querySelector('img')?.setAttribute('aria-pressed', String(enlarged));
  }
}

// A table or code block wider than the column scrolls sideways in its own
// box; the keyboard reaches such a box, so its arrow keys can scroll it.
function reachScrollBoxes() {
  for (const box of document.querySelectorAll('.content table, .content pre, .content .table-box')) {
    if (box.scrollWidth > box.clientWidth + 1) {
      box.setAttribute('tabindex', '0');
    } else if (box.getAttribute('tabindex') === '0') {
      box.removeAttribute('tabindex');
    }
  }
}

// The image enlarges from the keyboard too: it is a button that says
// whether the figure is enlarged; Enter or Space toggles it, Escape closes.
function initFigureKeys(figure) {
  const image = figure.querySelector('img');
  if (image === null) {
    return;
  }
  image.setAttribute('tabindex', '0');
  image.setAttribute('role', 'button');
  image.setAttribute('aria-pressed', 'false');
  image.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      event.stopPropagation();
      const enlarged = figure.classList.toggle('fig-fullscreen');
      image.setAttribute('aria-pressed', String(enlarged));
    }
  });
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
      const item = panel === null ? null : panel.querySelector(`[data-note="footnote-${id}"]`);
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
  for (const item of panel.querySelectorAll('li[data-note^="footnote-"]')) {
    const parts = item.dataset.note.split('-');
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
    for (const entry of toc.querySelectorAll('.toc-h3, .toc-h4, .toc-h5, .toc-h6')) {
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
  if (entry.classList.contains('toc-h2')) {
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
  for (const entry of toc.querySelectorAll('.toc-h3')) {
    entry.classList.add('invisible');
  }
  let sibling = chapterEntry.nextElementSibling;
  while (sibling !== null && sibling.classList.contains('toc-h3')) {
    sibling.classList.remove('invisible');
    sibling = sibling.nextElementSibling;
  }
}

// A long table of contents scrolls inside its panel; the current entry is
// kept in the middle of the panel, so the entries that come next show below
// it, without moving the page itself.
function scrollIntoPanel(toc, entry) {
  const middle = entry.offsetTop + entry.offsetHeight / 2;
  toc.scrollTop = Math.max(0, middle - toc.clientHeight / 2);
}

function goToHeading(anchor) {
  const heading = document.getElementById(anchor);
  if (heading === null) {
    console.warn('could not find heading with anchor', anchor);
    return;
  }
  closeContents();
  heading.scrollIntoView({behavior: smoothOrInstant()});
  // Focus follows the reader, so Tab goes on from the chosen heading.
  if (!heading.hasAttribute('tabindex')) {
    heading.setAttribute('tabindex', '-1');
  }
  heading.focus({preventScroll: true});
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
  repeatTableHeadersOnPaper();
  // The pages shown are the paper's, and paper is light.
  document.documentElement.dataset.colorScheme = 'light';
  return window.PagedPolyfill.preview();
}
