/*
 * Reader script: makes a rendered page react to its reader. The table of
 * contents follows the heading in view, footnotes show while their references
 * are in view, keys and buttons open the board, show the speaker notes and go
 * full screen, figures enlarge on click, and printing lays the page out in A4
 * pages with the paged-media polyfill.
 *
 * Every function is global so that the page's inline handlers reach it. The
 * only state is in the elements' classes and in the heading tracker's current
 * entry.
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
  document.body.addEventListener('keydown', onKeyDown);
  for (const figure of document.querySelectorAll('figure')) {
    figure.addEventListener('click', toggleFigureFullscreen);
  }
}

// Key values are compared as given, so Shift+b ("B") does nothing, while
// other modifiers are ignored. While the board is open every key but Escape
// belongs to its text area.
function onKeyDown(event) {
  const board = document.getElementById('board');
  if (event.key === 'Escape') {
    board.classList.add('invisible');
    document.getElementById('btnBoard').classList.remove('active-button');
    return;
  }
  if (!board.classList.contains('invisible')) {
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
  }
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
// into view, and lists only the h3 entries of the current chapter.
function initHeadingsObserver() {
  const toc = document.querySelector('.toc');
  let currentEntry = null;

  if (toc !== null) {
    for (const entry of toc.querySelectorAll('h3, h4, h5')) {
      entry.classList.add('invisible');
    }
  }

  const observer = new IntersectionObserver((reports) => {
    for (const report of reports) {
      if (report.intersectionRatio <= 0.9 || toc === null) {
        continue;
      }
      const entry = toc.querySelector(`[id="toc-${report.target.id}"]`);
      if (entry === null || entry === currentEntry) {
        continue;
      }
      if (currentEntry !== null) {
        currentEntry.classList.remove('current-heading');
      }
      entry.classList.add('current-heading');
      currentEntry = entry;
      if (entry.tagName === 'H2') {
        showSubheadings(toc, entry);
      }
      scrollIntoPanel(toc, entry);
    }
  }, observerOptions);

  for (const heading of document.querySelectorAll('.content h2')) {
    observer.observe(heading);
  }
  for (const heading of document.querySelectorAll('.content h3')) {
    observer.observe(heading);
  }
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
  heading.scrollIntoView({behavior: 'smooth'});
}

// A browser may refuse full screen (no user gesture, or not allowed in a
// frame); the page then simply stays as it is.
function setFullscreen() {
  const request = document.documentElement.requestFullscreen();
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
// when the layout has finished.
function printDocument() {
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
  return window.PagedPolyfill.preview();
}
