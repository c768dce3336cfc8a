// Shared set-up of the browser tests: renders fixtures with the built binary
// into a throw-away folder and opens the pages in headless Chromium, recording
// script errors and every request that would leave the machine.
import {spawn, spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import assert from 'node:assert/strict';
import {after, afterEach, before, beforeEach} from 'node:test';
import {chromium} from 'playwright-core';

export const fixturesDir = join(dirname(fileURLToPath(import.meta.url)), 'fixtures');

const binary = process.env.QUIREL_BINARY;

// A folder of its own per test file, with its own HOME so that no settings
// file of the person running the tests changes the pages.
export function makeWorkspace() {
  const root = mkdtempSync(join(tmpdir(), 'quirel-browser-'));
  const home = join(root, 'home');
  mkdirSync(home);
  return {
    root,
    home,
    remove() { rmSync(root, {recursive: true, force: true}); },
  };
}

function runQuirel(workspace, args, cwd) {
  if (!binary) {
    throw new Error('QUIREL_BINARY must name the built quirel binary');
  }
  const result = spawnSync(binary, args, {
    cwd,
    env: {...process.env, HOME: workspace.home, USERPROFILE: workspace.home},
    encoding: 'utf8',
    timeout: 60_000,
  });
  if (result.error) {
    throw result.error;
  }
  if (result.status !== 0) {
    throw new Error(`quirel ${args.join(' ')} exited with ${result.status}:\n${result.stderr}`);
  }
  return result;
}

// The single page a command wrote into an otherwise empty folder.
function onlyPage(folder) {
  const pages = readdirSync(folder).filter((name) => name.endsWith('.html'));
  if (pages.length !== 1) {
    throw new Error(`expected one page in ${folder}, found: ${pages.join(', ') || 'none'}`);
  }
  return join(folder, pages[0]);
}

// The bundled examples, as a new user meets them.
export const examplesDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'examples');

// Renders a Markdown file and returns the path of its page.
export function renderFile(workspace, markdown, extraArgs = []) {
  const out = mkdtempSync(join(workspace.root, 'render-'));
  runQuirel(workspace, [...extraArgs, 'render', markdown, '-o', out], out);
  return onlyPage(out);
}

// Renders fixtures/<name> and returns the path of its page.
export function renderFixture(workspace, name, extraArgs = []) {
  return renderFile(workspace, join(fixturesDir, name), extraArgs);
}

// Binds an index file into one page ("combined" mode); returns its path.
export function bindCombined(workspace, index) {
  const out = mkdtempSync(join(workspace.root, 'bind-'));
  runQuirel(workspace, ['bind', '-m', 'combined', index], out);
  return onlyPage(out);
}

// Binds fixtures/<folder>/_index.md in the given mode; returns the page path.
export function bindFixture(workspace, folder, mode) {
  const out = mkdtempSync(join(workspace.root, 'bind-'));
  runQuirel(workspace, ['bind', '-m', mode, join(fixturesDir, folder, '_index.md')], out);
  return onlyPage(out);
}

// Binds fixtures/<folder>/_index.md into a page per section and a cover;
// returns the folder that holds them.
export function bindSeparatedFixture(workspace, folder) {
  const out = mkdtempSync(join(workspace.root, 'bind-'));
  runQuirel(workspace, ['bind', join(fixturesDir, folder, '_index.md')], out);
  return out;
}

// A phone: narrow window, touch, dense pixels, and a layout viewport that
// follows the page's viewport declaration.
export const phone = {
  viewport: {width: 390, height: 844},
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 3,
};

// `options` are extra context options (a phone's, say); each context gets a
// profile folder of its own.
export async function launchBrowser(workspace, options = {}, profile = 'profile') {
  return chromium.launchPersistentContext(join(workspace.root, profile), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-quic',
      '--disable-sync',
    ],
    viewport: {width: 1400, height: 900},
    ...options,
  });
}

// Opens a rendered page. Requests for anything but files and data URIs are
// recorded and aborted, so a test can tell that a page needed the network
// without ever reaching it.
export async function openPage(context, pagePath, viewport = {
  width: 1400,
  height: 900
}) {
  const page = await context.newPage();
  await page.setViewportSize(viewport);
  const record = {errors: [], warnings: [], outside: []};
  page.on('pageerror', (error) => record.errors.push(`uncaught: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      record.errors.push(`console: ${message.text()}`);
    } else if (message.type() === 'warning') {
      record.warnings.push(message.text());
    }
  });
  await page.route(
      (url) => url.protocol !== 'file:' && url.protocol !== 'data:',
      (route) => {
        record.outside.push(route.request().url());
        return route.abort();
      },
  );
  await page.goto(pathToFileURL(resolve(pagePath)).href, {waitUntil: 'load'});
  return {page, record};
}

// Scrolls an element to the middle of the window at once (no smooth scroll),
// where the reader script's observers see it wholly.
export async function scrollToMiddle(page, selector) {
  await page.locator(selector).first().evaluate((element) => {
    element.scrollIntoView({block: 'center', behavior: 'instant'});
  });
}

// Scrolls at once so that an element's top meets the window's top, as a
// jump to it does.
export async function scrollToTop(page, selector) {
  await page.locator(selector).first().evaluate((element) => {
    element.scrollIntoView({block: 'start', behavior: 'instant'});
  });
}

export async function hasClass(page, selector, name) {
  return page.locator(selector).first().evaluate(
      (element, cls) => element.classList.contains(cls), name);
}

// The whole documents the layout and print suites walk: the bundled demo talk,
// the bundled handbook bound into one page, and the wide survey (a wide
// table, a long code line, an unbreakable address, a definition list and
// footnotes).
export const wholeDocuments = [
  {name: 'the demo talk', make: (ws) => renderFile(ws, join(examplesDir, 'talk', 'talk.md'))},
  {
    name: 'the handbook',
    make: (ws) => bindCombined(ws, join(examplesDir, 'handbook', '_index.md')),
  },
  {name: 'the wide survey', make: (ws) => renderFixture(ws, 'survey.md')},
];

// Registers hooks that render `documents` once into a fresh workspace and
// open a desktop browser for the file, and with `withPhone` a phone's browser
// as well. The returned object holds the live values: `pages` maps each
// document's name to its page, `desktop` and `handset` are the browsers.
export function useDocumentPages(documents, {withPhone = false} = {}) {
  const session = {workspace: null, pages: new Map(), desktop: null, handset: null};
  before(async () => {
    session.workspace = makeWorkspace();
    for (const document of documents) {
      session.pages.set(document.name, document.make(session.workspace));
    }
    session.desktop = await launchBrowser(session.workspace);
    if (withPhone) {
      session.handset = await launchBrowser(session.workspace, phone, 'phone-profile');
    }
  });
  after(async () => {
    await session.desktop?.close();
    await session.handset?.close();
    session.workspace?.remove();
  });
  return session;
}

// Registers the hooks most suites share: the fixture article rendered once
// into a fresh workspace, one browser for the file, and a fresh tab per test
// that must end without a script error. The returned object holds the live
// values for the tests to read.
export function useArticlePage() {
  const session = {workspace: null, context: null, articlePage: null, page: null, record: null};
  before(async () => {
    session.workspace = makeWorkspace();
    session.articlePage = renderFixture(session.workspace, 'article.md');
    session.context = await launchBrowser(session.workspace);
  });
  after(async () => {
    await session.context?.close();
    session.workspace?.remove();
  });
  beforeEach(async () => {
    ({page: session.page, record: session.record} =
         await openPage(session.context, session.articlePage));
  });
  afterEach(async () => {
    assert.deepEqual(session.record.errors, []);
    await session.page.close();
  });
  return session;
}

// Starts `quirel ARGS --serve --port 0` in the workspace; `address` resolves
// with the address it names on standard error, `log` holds all it wrote.
export function startServer(workspace, args) {
  const [command, ...rest] = args;
  const server = spawn(
      process.env.QUIREL_BINARY, [command, '--serve', '--port', '0', ...rest], {
        cwd: workspace.root,
        env: {...process.env, HOME: workspace.home},
        stdio: ['ignore', 'ignore', 'pipe'],
      });
  const log = {text: ''};
  const address = new Promise((resolve, reject) => {
    server.stderr.setEncoding('utf8');
    server.stderr.on('data', (chunk) => {
      log.text += chunk;
      const found = log.text.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (found) resolve(found[1]);
    });
    server.on('exit', (code) => reject(new Error(`server exited with ${code}:\n${log.text}`)));
  });
  return {server, address, log};
}

// For the tests of one file: the Markdown `text` saved as `name`, served by
// `quirel render --serve`, and a browser to open it in. The returned object
// is filled in before the first test.
export function useServedFile(name, text) {
  const served = {};
  before(async () => {
    served.workspace = makeWorkspace();
    served.file = join(served.workspace.root, name);
    writeFileSync(served.file, text);
    const started = startServer(served.workspace, ['render', served.file]);
    served.server = started.server;
    served.address = await started.address;
    served.context = await launchBrowser(served.workspace);
  });
  after(async () => {
    await served.context?.close();
    served.server?.kill('SIGINT');
    served.workspace?.remove();
  });
  return served;
}
