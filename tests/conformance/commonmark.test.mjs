// Every CommonMark example and every GitHub extension example, rendered by
// the real binary, must show the same document as its reference rendering,
// but for the differences of quirel's dialect listed in dialect.mjs.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {dialect} from './dialect.mjs';
import {exampleName, loadExamples, renderExamples} from './examples.mjs';

const binary = process.env.QUIREL_BINARY;

test('examples render like the reference, but for the dialect', {skip: !binary}, () => {
  const results = renderExamples(loadExamples(), binary);
  const failures = [];
  for (const result of results) {
    const reason = dialect.get(`${result.suite} ${result.number}`);
    if (!reason && !result.same) {
      failures.push(`${exampleName(result)}\n  markdown:  ${JSON.stringify(result.markdown)}` +
                    `\n  reference: ${result.reference}\n  quirel:    ${result.ours}`);
    }
    if (reason && result.same) {
      failures.push(`${exampleName(result)} is listed as a dialect difference ("${reason}") ` +
                    'but renders like the reference: take it off the list');
    }
  }
  assert.equal(failures.length, 0, `${failures.length} examples:\n\n${failures.join('\n\n')}`);
});

test('the dialect list names only examples that exist', () => {
  const names = new Set(loadExamples().map((e) => `${e.suite} ${e.number}`));
  for (const name of dialect.keys()) assert.ok(names.has(name), name);
});
