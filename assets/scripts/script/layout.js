/*
 * Reader script, third part (after presenting.js): what the stylesheets
 * cannot do alone for the layout. On screen a heading never breaks inside a
 * word; on paper a table that runs on to another page repeats its header
 * row there.
 */

// The stylesheets size headings by the column, which suits any word of
// ordinary length; a longer one (a compound, a name, an address) would still
// break inside. Such a heading gets the factor by which it must shrink for
// its widest word to fit (--fit in the web stylesheet, which never goes
// below the text's size). Every heading is measured before any is changed,
// so the page is laid out once per pass, not once per heading.
function fitHeadings() {
  const headings = [...document.querySelectorAll('main :is(h1, h2, h3, h4, h5, h6)')];
  for (const heading of headings) {
    heading.style.removeProperty('--fit');
    heading.classList.add('fitting');
  }
  const fits = headings.map((heading) => {
    if (heading.clientWidth === 0 || heading.scrollWidth <= heading.clientWidth) {
      return null;
    }
    return Math.floor((heading.clientWidth / heading.scrollWidth) * 100) / 100;
  });
  headings.forEach((heading, i) => {
    heading.classList.remove('fitting');
    if (fits[i] !== null) {
      heading.style.setProperty('--fit', String(fits[i]));
    }
  });
}

let headingFitPending = false;

// A resize (zoom included) fits the headings again, once per frame.
function fitHeadingsSoon() {
  if (headingFitPending) {
    return;
  }
  headingFitPending = true;
  requestAnimationFrame(() => {
    headingFitPending = false;
    fitHeadings();
  });
}

function initHeadingFit() {
  fitHeadings();
  // The built-in faces may arrive after the load; they set words wider.
  document.fonts.ready.then(fitHeadingsSoon);
  window.addEventListener('resize', fitHeadingsSoon);
}

let tableHeadersRepeat = false;

function elementOf(node) {
  return node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
}

// The polyfill lays a page out node by node. When a table continues from an
// earlier page it rebuilds the table around the first row it places, without
// the header; the header is put back before more rows are placed, so the
// page's overflow is measured with it. Called before each layout; the
// handler is registered once.
function repeatTableHeadersOnPaper() {
  if (tableHeadersRepeat || window.Paged === undefined) {
    return;
  }
  tableHeadersRepeat = true;
  class TableHeaderRepeat extends window.Paged.Handler {
    renderNode(placed, source) {
      const table = elementOf(placed)?.closest('table');
      if (!table || !table.hasAttribute('data-split-from') || table.tHead !== null) {
        return;
      }
      const header = elementOf(source)?.closest('table')?.tHead;
      if (header) {
        const copy = header.cloneNode(true);
        copy.setAttribute('data-repeated', '');
        table.insertBefore(copy, table.firstChild);
      }
    }
  }
  window.Paged.registerHandlers(TableHeaderRepeat);
}
