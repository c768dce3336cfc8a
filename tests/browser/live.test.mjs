// A page opened from the preview server reloads itself when its Markdown
// file changes, and the reader stays where they were on the page.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {launchBrowser, makeWorkspace} from './harness.mjs';

// Long enough to scroll well past the first screen.
function draft(opening) {
  const paragraphs = [];
  for (let i = 1; i <= 60; i++) {
    paragraphs.push(`Paragraph ${i} follows the river a little further downstream.`);
  }
  return `---\ntitle: Downstream\n---\n# Downstream\n\n${opening}\n\n${paragraphs.join('\n\n')}\n`;
}

// Starts `quirel render --serve` and resolves with the address it names on
// its first line of standard error.
function startServer(workspace, file) {
  const server = spawn(process.env.QUIREL_BINARY, ['render', '--serve', '--port', '0', file], {
    cwd: workspace.root,
    env: {...process.env, HOME: workspace.home},
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const address = new Promise((resolve, reject) => {
    let text = '';
    server.stderr.setEncoding('utf8');
    server.stderr.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/serving (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (found) resolve(found[1]);
    });
    server.on('exit', (code) => reject(new Error(`server exited with ${code}:\n${text}`)));
  });
  return {server, address};
}

let workspace;
let context;
let server;
let address;
let file;

before(async () => {
  workspace = makeWorkspace();
  file = join(workspace.root, 'downstream.md');
  writeFileSync(file, draft('The first draft.'));
  ({server, address} = startServer(workspace, file));
  address = await address;
  context = await launchBrowser(workspace);
});

after(async () => {
  await context?.close();
  server?.kill('SIGINT');
  workspace?.remove();
});

test('a change reloads the page at the same scroll position', async () => {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address, {waitUntil: 'load'});
  assert.match(await page.locator('body').innerText(), /The first draft\./);

  await page.evaluate(() => window.scrollTo(0, 1200));
  await page.waitForFunction(() => Math.abs(window.scrollY - 1200) < 2, null, {timeout: 15_000});

  const reloaded = page.waitForEvent('load', {timeout: 30_000});
  writeFileSync(file, draft('The second draft.'));
  await reloaded;
  await page.waitForFunction(
      () => document.body.innerText.includes('The second draft.'), null, {timeout: 30_000});
  await page.waitForFunction(() => Math.abs(window.scrollY - 1200) < 2, null, {timeout: 15_000});
  assert.deepEqual(errors, []);
  await page.close();
});

test('a broken document shows its error and the next save brings the page back', async () => {
  const page = await context.newPage();
  await page.goto(address, {waitUntil: 'load'});

  let reloaded = page.waitForEvent('load', {timeout: 30_000});
  rmSync(file);
  await reloaded;
  await page.waitForFunction(
      () => document.body.innerText.includes('Could not render'), null, {timeout: 30_000});
  assert.match(await page.locator('pre').innerText(), /downstream\.md/);
  if (process.env.QUIREL_SCREENSHOTS) {
    await page.screenshot({path: join(process.env.QUIREL_SCREENSHOTS, 'live-error.png')});
  }

  reloaded = page.waitForEvent('load', {timeout: 30_000});
  writeFileSync(file, draft('The mended draft.'));
  await reloaded;
  await page.waitForFunction(
      () => document.body.innerText.includes('The mended draft.'), null, {timeout: 30_000});
  await page.close();
});
