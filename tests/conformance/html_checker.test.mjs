// The Nu HTML checker over the pages quirel makes: the demo pages, the
// browser tests' documents and every public Markdown example. A page with
// an error in it is a page some browser may show differently.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {basename, dirname, join} from 'node:path';
import {after, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {loadExamples} from './examples.mjs';

const require = createRequire(import.meta.url);
const binary = process.env.QUIREL_BINARY;
const source = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const root = mkdtempSync(join(tmpdir(), 'quirel-checker-'));
after(() => rmSync(root, {recursive: true, force: true}));

// Messages that are not about faults of quirel's pages.
const checkerGaps = [
  // The writer's own outline: a document may well start at level 3.
  /^The heading “h\d” \(with computed level \d\) follows the heading/,
  // Valid CSS that the checker does not know yet.
  // Scroll-driven animations (the reading progress bar).
  /^CSS: “animation-timeline”/,
  // Named strings of paged media (running heads in print).
  /“string\(title\)” is not a “content” value/,
  /^CSS: “string-set”: Property “string-set” doesn't exist/,
];

function quirel(args, cwd) {
  const home = join(root, 'home');
  mkdirSync(home, {recursive: true});
  const run = spawnSync(binary, ['--online-fonts', '-q', ...args], {
    cwd, env: {...process.env, HOME: home}, encoding: 'utf8', timeout: 300_000,
  });
  if (run.error) throw run.error;
  return run;
}

function pagesIn(folder) {
  return readdirSync(folder).filter((n) => n.endsWith('.html')).map((n) => join(folder, n));
}

function renderDocuments() {
  const out = join(root, 'documents');
  const fixtures = join(source, 'tests', 'browser', 'fixtures');
  const documents = [join(source, 'examples', 'talk', 'talk.md'),
    ...readdirSync(fixtures).filter((n) => n.endsWith('.md')).map((n) => join(fixtures, n))];
  for (const document of documents) quirel(['render', '-o', out, basename(document)], dirname(document));
  const pages = pagesIn(out);
  for (const index of [join(source, 'examples', 'handbook', '_index.md'),
    join(fixtures, 'collection', '_index.md')]) {
    for (const mode of ['separated', 'combined']) {
      const folder = join(root, `${basename(dirname(index))}-${mode}`);
      quirel(['bind', '-m', mode, '-o', folder, index], dirname(index));
      pages.push(...pagesIn(folder));
    }
  }
  return pages;
}

// Each example's page, with its reference rendering as a page of its own:
// where the reference is invalid HTML, the example's Markdown holds invalid
// HTML of the writer's, which any tool passes on.
function renderExamplePages() {
  const inputs = join(root, 'examples');
  const out = join(root, 'example-pages');
  const references = join(root, 'references');
  mkdirSync(inputs);
  mkdirSync(references);
  const files = loadExamples().map((example) => {
    const name = `${example.suite}-${example.number}`;
    const file = join(inputs, `${name}.md`);
    writeFileSync(file, example.markdown);
    writeFileSync(join(references, `${name}.html`),
                  '<!DOCTYPE html><html lang="en"><head><title>x</title></head><body>' +
                  example.html + '</body></html>');
    return file;
  });
  quirel(['render', '-o', out, ...files], root);
  return {pages: pagesIn(out), references: pagesIn(references)};
}

function check(files) {
  const jar = require('vnu-jar');
  const run = spawnSync('java', ['-Xss4m', '-jar', jar, '--errors-only', '--format', 'json', ...files],
                        {encoding: 'utf8', maxBuffer: 256 * 1024 * 1024, timeout: 600_000});
  if (run.error) throw run.error;
  return JSON.parse(run.stderr).messages.filter(
      (m) => m.type === 'error' && !checkerGaps.some((gap) => gap.test(m.message)));
}

const describe = (m) => `${basename(m.url ?? '')}:${m.lastLine ?? '?'}: ${m.message}` +
  (m.extract ? `\n    ${m.extract.replace(/\n/g, ' ')}` : '');

test('the checker finds no error on the pages quirel makes', {skip: !binary}, () => {
  const documents = renderDocuments();
  const examples = renderExamplePages();
  const errors = check([...documents, ...examples.pages, ...examples.references]);
  const fileOf = (m) => fileURLToPath(m.url);
  const writersInvalid = new Set(errors.map(fileOf).filter((f) => dirname(f).endsWith('references'))
                                     .map((f) => basename(f)));
  const ours = errors.filter((m) => !dirname(fileOf(m)).endsWith('references') &&
                                    !(dirname(fileOf(m)).endsWith('example-pages') &&
                                      writersInvalid.has(basename(fileOf(m)))));
  assert.equal(ours.length, 0, ours.map(describe).join('\n'));
  // The exemption must not swallow the suite.
  assert.ok(writersInvalid.size < examples.pages.length / 4, `${writersInvalid.size} exempt`);
});
