/*
 * Reader script, second part (joined after reading.js): moving from section
 * to section, and the presenter view with the notes of the section in view.
 */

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

// Moves to the next chapter of a collection (step 1) or the previous (-1):
// a section's page follows its links to the pages beside it, a page of
// the whole collection scrolls between its level-1 headings.
function goToChapter(step) {
  const link = document.querySelector(`nav.pager a[rel="${step > 0 ? 'next' : 'prev'}"]`);
  if (link !== null) {
    window.location.href = link.href;
    return true;
  }
  // The chapters are the level-1 headings the contents list.
  const chapters = [...document.querySelectorAll('.toc a.toc-h1')]
                       .map((entry) => document.getElementById(entry.hash.slice(1)))
                       .filter((heading) => heading !== null && heading.getClientRects().length > 0);
  const top = windowTop();
  const target = step > 0 ? chapters.find((heading) => headingTop(heading) > top + 2) :
                            chapters.filter((heading) => headingTop(heading) < top - 2).pop();
  if (target === undefined) {
    return false;
  }
  scrollWindowTo(headingTop(target));
  return true;
}

// The navigation keys of both windows. Returns true when the key was used.
function navigate(event) {
  switch (event.key) {
    case ']':
      return goToChapter(1);
    case '[':
      return goToChapter(-1);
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
      // The top of the page, where the title and the metadata are.
      scrollWindowTo(0);
      return true;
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

// The presenter window's words, in the page's language: the page keeps
// them on its presenter button.
function presenterWords() {
  const data = document.getElementById('btnPresenter')?.dataset ?? {};
  return {
    title: data.title ?? 'Presenter view',
    previous: data.previous ?? 'Previous',
    next: data.next ?? 'Next',
    previousSection: data.previousSection ?? 'Previous section',
    nextSection: data.nextSection ?? 'Next section',
    noNotes: data.noNotes ?? 'No notes for this section.',
    end: data.end ?? 'end',
  };
}

function escapeText(text) {
  const holder = document.createElement('span');
  holder.textContent = text;
  return holder.innerHTML.replaceAll('"', '&quot;');
}

function writePresenter(view) {
  const title = document.title;
  const words = presenterWords();
  const say = (name) => escapeText(words[name]);
  const fonts = document.querySelector('head style')?.textContent ?? '';
  view.document.open();
  view.document.write('<!DOCTYPE html><html><head><meta charset="UTF-8"></head><body></body></html>');
  view.document.documentElement.lang = document.documentElement.lang;
  view.document.close();
  const doc = view.document;
  doc.title = words.title + ' | ' + title;
  const style = doc.createElement('style');
  style.textContent = fonts + presenterStyle;
  doc.head.append(style);
  doc.body.innerHTML = [
    '<header><span id="clock"></span><span id="elapsed">0:00:00</span></header>',
    '<h1 id="current"></h1>',
    '<div id="notes"></div>',
    '<div id="controls">',
    `<button id="previous" title="${say('previousSection')} (ArrowLeft)">${say('previous')}</button>`,
    `<span>${say('next')}: <span id="next"></span></span>`,
    `<button id="forward" title="${say('nextSection')} (ArrowRight)">${say('next')}</button>`,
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
  doc.getElementById('next').textContent = next === null ? `(${presenterWords().end})` : next.textContent.trim();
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
    empty.textContent = presenterWords().noNotes;
    notes.append(empty);
  }
}
