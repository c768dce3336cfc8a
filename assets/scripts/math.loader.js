/*
 * Typesets the page's formulas. The program adds this script only to pages
 * that have formulas, with the math engine gzip-compressed in Base64 in
 * place of the marker below; its stylesheet and fonts are in the page's
 * head. Until the engine has run, and wherever scripts do not, each formula
 * shows its TeX.
 */
'use strict';

const packedMathEngine = 'QUIREL-PACKED-MATH';

// Formulas that do not parse, by line, for the program that prints the page.
const formulaErrors = [];

// Settles when every formula is typeset or shown as not parsing; printing
// waits for it.
const mathTypeset = unpackMathEngine()
  .then(typesetFormulas)
  .catch((error) => {
    console.error('could not typeset the formulas:', error);
  });

// Printing lays the pages out once the formulas are typeset, in their faces.
if (typeof window.printDocument === 'function') {
  const printWithoutFormulas = window.printDocument;
  window.printDocument = async () => {
    await mathTypeset;
    await document.fonts.ready;
    return printWithoutFormulas();
  };
}

// Runs the engine, which defines window.katex.
async function unpackMathEngine() {
  const bytes = Uint8Array.from(atob(packedMathEngine), (c) => c.charCodeAt(0));
  const source = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  const script = document.createElement('script');
  script.textContent = await new Response(source).text();
  document.head.appendChild(script);
}

function typesetFormulas() {
  for (const element of document.querySelectorAll('.math[data-line]')) {
    const tex = element.textContent;
    try {
      katex.render(tex, element, {
        displayMode: element.classList.contains('math-display'),
        throwOnError: true,
      });
    } catch (error) {
      if (!(error instanceof katex.ParseError)) {
        throw error;
      }
      showFormulaError(element, tex, error.message);
    }
  }
}

// The TeX as written, in red, with the engine's reason under it.
function showFormulaError(element, tex, message) {
  const line = Number(element.dataset.line);
  const source = document.createElement('code');
  source.textContent = tex;
  const reason = document.createElement('span');
  reason.className = 'math-reason';
  reason.textContent = message;
  element.classList.add('math-error');
  element.replaceChildren(source, reason);
  formulaErrors.push({line, message});
  console.warn(`formula on line ${line} does not parse: ${message}`);
}
