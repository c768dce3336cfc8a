// Renders the examples and a wide sample with the built binary and takes the
// screenshots shown in the README: a phone, a narrow and a desktop window,
// printed pages, and the presenter view.
// Usage: node tools/screenshots.mjs [build-folder]   (writes docs/screenshots/)
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const binary = resolve(root, process.argv[2] ?? 'build', 'quirel');
const shots = join(root, 'docs', 'screenshots');
const work = mkdtempSync(join(tmpdir(), 'quirel-shots-'));

function quirel(args, cwd) {
  const result = spawnSync(binary, args, {cwd, encoding: 'utf8', env: {...process.env, HOME: work}});
  if (result.status !== 0) {
    throw new Error(`quirel ${args.join(' ')} failed:\n${result.stderr}`);
  }
}

quirel(['render', join(root, 'examples', 'talk', 'talk.md'), '-o', work], work);
quirel(['render', join(root, 'tests', 'browser', 'fixtures', 'survey.md'), '-o', work], work);
quirel(['render', join(root, 'tests', 'browser', 'fixtures', 'wide-content.md'), '-o', work], work);
const handbook = join(work, 'handbook');
mkdirSync(handbook);
quirel(['bind', '-m', 'combined', join(root, 'examples', 'handbook', '_index.md')], handbook);
mkdirSync(shots, {recursive: true});

const browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true});
const desktop = await browser.newContext();
const phone = await browser.newContext(
    {viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true, deviceScaleFactor: 2});

async function open(context, file, viewport) {
  const page = await context.newPage();
  if (viewport) {
    await page.setViewportSize(viewport);
  }
  await page.goto(pathToFileURL(join(work, file)).href);
  await page.evaluate(() => document.fonts.ready);
  return page;
}

// Puts an element at the given fraction of the window's height and waits
// for the panels to follow.
async function scrollTo(page, selector, fraction = 0) {
  await page.evaluate(([s, f]) => {
    const element = document.querySelector(s);
    const top = element.getBoundingClientRect().top + scrollY - innerHeight * f;
    window.scrollTo({top, behavior: 'instant'});
  }, [selector, fraction]);
  await page.waitForTimeout(500);
}

async function shoot(page, name) {
  await page.screenshot({path: join(shots, name)});
  console.log(join('docs', 'screenshots', name));
}

const views = [
  {name: 'desktop-1280.png', context: desktop, viewport: {width: 1280, height: 800},
   file: 'talk.html', at: '#what-goes-in', fraction: 0.05},
  {name: 'window-800.png', context: desktop, viewport: {width: 800, height: 900},
   file: 'talk.html', at: '#what-goes-in', fraction: 0.05},
  {name: 'phone-390.png', context: phone, file: 'talk.html', at: '#what-goes-in', fraction: 0.05},
  {name: 'phone-390-wide-table.png', context: phone, file: 'survey.html', at: '#readings',
   fraction: 0.05},
];
for (const view of views) {
  const page = await open(view.context, view.file, view.viewport);
  await scrollTo(page, view.at, view.fraction);
  await shoot(page, view.name);
  await page.close();
}

{
  const page = await open(phone, 'talk.html');
  await scrollTo(page, '#what-goes-in', 0.05);
  await page.locator('#btnContents').tap();
  await shoot(page, 'phone-390-contents.png');
  await page.close();
}

// Printed pages: the talk's table, a section of the bound handbook, and of
// the wide sample a table continued with its header and wrapped code lines.
const printed = [
  {file: 'talk.html', page: 3, name: 'print-talk-page-3.png'},
  {file: join('handbook', 'index.html'), page: 3, name: 'print-handbook-page-3.png'},
  {file: 'wide-content.html', page: 3, name: 'print-long-table-page-3.png'},
  {file: 'wide-content.html', page: 4, name: 'print-long-code-page-4.png'},
];
for (const sheet of printed) {
  const page = await open(desktop, sheet.file, {width: 900, height: 1200});
  await page.evaluate(() => {
    // The polyfill is unpacked first, so that the listener is on before the
    // print button's call goes on to lay out.
    window.laidOut = loadPagedPolyfill().then(
        () => new Promise((resolve) => window.PagedPolyfill.on('rendered', resolve)));
  });
  await page.click('#btnPrint');
  await page.evaluate(() => window.laidOut);
  await page.emulateMedia({media: 'print'});
  await page.locator('.pagedjs_page').nth(sheet.page - 1).screenshot({path: join(shots, sheet.name)});
  console.log(join('docs', 'screenshots', sheet.name));
  await page.close();
}

// The presenter view beside the audience's window, on the talk's second
// section.
{
  const page = await open(desktop, 'talk.html', {width: 1280, height: 800});
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  const [view] = await Promise.all([desktop.waitForEvent('page'), page.keyboard.press('p')]);
  await view.setViewportSize({width: 960, height: 600});
  await page.waitForTimeout(1500);
  await view.waitForTimeout(3000);
  await shoot(view, 'presenter-view.png');
  await shoot(page, 'presenter-audience.png');
  await page.close();
}

await browser.close();
rmSync(work, {recursive: true, force: true});
