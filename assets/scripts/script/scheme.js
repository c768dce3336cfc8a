/*
 * Reader script, last part (after layout.js): light and dark. A page follows
 * the reader's system (prefers-color-scheme) until the reader switches with
 * the button or the "d" key; that choice is remembered for this page. A page
 * made with color_scheme light or dark says so in its color-scheme meta and
 * keeps that scheme, with no button. The stylesheets read the scheme from
 * the root's data-color-scheme; paper is always light.
 */
'use strict';

const darkQuery = window.matchMedia('(prefers-color-scheme: dark)');

// "light" or "dark" for a page made with one, "" for a page that follows
// its reader.
function fixedScheme() {
  const meta = document.querySelector('meta[name="color-scheme"]');
  const content = meta === null ? '' : meta.content.trim();
  return content === 'light' || content === 'dark' ? content : '';
}

// Storage may be refused (a private window, a file page with storage off);
// the page then switches without remembering.
function storageKey() {
  return 'quirel-color-scheme:' + location.pathname;
}

function chosenScheme() {
  try {
    return localStorage.getItem(storageKey()) ?? '';
  } catch {
    return '';
  }
}

function colorScheme() {
  return fixedScheme() || chosenScheme() || (darkQuery.matches ? 'dark' : 'light');
}

function applyColorScheme() {
  const scheme = colorScheme();
  document.documentElement.dataset.colorScheme = scheme;
  const button = document.getElementById('btnScheme');
  if (button !== null) {
    button.setAttribute('aria-pressed', scheme === 'dark' ? 'true' : 'false');
    button.classList.toggle('invisible', fixedScheme() !== '');
  }
}

function toggleColorScheme() {
  if (fixedScheme() !== '') {
    return;
  }
  const next = colorScheme() === 'dark' ? 'light' : 'dark';
  try {
    localStorage.setItem(storageKey(), next);
  } catch {
    // Switched for now only.
  }
  applyColorScheme();
}

// The script runs in the page's head: the root gets its scheme before the
// first paint, and the button its state once it exists.
applyColorScheme();
darkQuery.addEventListener('change', applyColorScheme);
document.addEventListener('DOMContentLoaded', applyColorScheme);
