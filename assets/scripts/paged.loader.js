/*
 * Carries the paged-media polyfill gzip-compressed in Base64 and runs it only
 * when the reader prints. The polyfill is most of a page's weight and only
 * printing needs it; a page that is read never unpacks it.
 *
 * The program puts the packed polyfill in place of the marker below.
 */
'use strict';

const packedPagedPolyfill = 'QUIREL-PACKED-POLYFILL';
let pagedPolyfillLoading = null;

// Unpacks and runs the polyfill once, which defines window.PagedPolyfill.
// Resolves when that is done; a polyfill that cannot be unpacked is reported
// on the console and resolves all the same, leaving window.PagedPolyfill
// undefined.
function loadPagedPolyfill() {
  if (pagedPolyfillLoading === null) {
    pagedPolyfillLoading = unpackPagedPolyfill().then(runPagedPolyfill).catch((error) => {
      console.error('could not unpack paged polyfill:', error);
    });
  }
  return pagedPolyfillLoading;
}

async function unpackPagedPolyfill() {
  const bytes = Uint8Array.from(atob(packedPagedPolyfill), (c) => c.charCodeAt(0));
  const text = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(text).text();
}

// An inline script runs as soon as it is added, in the page's global scope.
function runPagedPolyfill(source) {
  const script = document.createElement('script');
  script.textContent = source;
  document.head.appendChild(script);
}
