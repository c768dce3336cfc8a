// Prints how many examples render like the reference, and each difference:
//   node tests/conformance/report.mjs path/to/quirel [--all]
import {resolve} from 'node:path';
import {exampleName, loadExamples, renderExamples} from './examples.mjs';

const given = process.argv[2] ?? process.env.QUIREL_BINARY;
const binary = given && resolve(given);
if (!binary) {
  console.error('usage: report.mjs QUIREL_BINARY [--all]');
  process.exit(2);
}
const results = renderExamples(loadExamples(), binary);
for (const suite of ['commonmark', 'gfm']) {
  const mine = results.filter((r) => r.suite === suite);
  console.log(`${suite}: ${mine.filter((r) => r.same).length} of ${mine.length} the same`);
}
if (process.argv.includes('--all')) {
  for (const result of results.filter((r) => !r.same)) {
    console.log(`\n== ${exampleName(result)}`);
    console.log(JSON.stringify(result.markdown));
    console.log(`reference: ${result.reference}`);
    console.log(`quirel:    ${result.ours}`);
  }
}
