/*
 * Reader script, third part (after presenting.js): what the stylesheets
 * cannot do alone for the layout. On paper a table that runs on to another
 * page repeats its header row there.
 */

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
