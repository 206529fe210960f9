// The channel's conformance cases (e2e/channel_cases.json), shared by every backend's
// end-to-end tests and by the host's unit test: each case's request text for a given key,
// and the check of what the host answered.
import assert from 'node:assert/strict';
import fs from 'node:fs';

const table = JSON.parse(fs.readFileSync(new URL('../channel_cases.json', import.meta.url), 'utf8'));
export const channelCases = table.cases;

// 32 lowercase hex digits that differ from `key` in every place.
export function otherKeyThan(key) {
  return [...key].map((digit) => ((parseInt(digit, 16) + 1) % 16).toString(16)).join('');
}

// The text a document posts for the case, with the placeholders filled in.
export function requestText(testCase, key) {
  if ('text' in testCase) return testCase.text.replaceAll('$KEY', key);
  const values = { $KEY: key, $KEY_UPPER: key.toUpperCase(), $OTHER_KEY: otherKeyThan(key) };
  return JSON.stringify(testCase.request, (_, value) => (typeof value === 'string' && value in values ? values[value] : value));
}

// `answer` is the text the host posted back, or null when it posted nothing.
// A case that waits is answered only by a later event of the host: nothing now.
export function checkAnswer(testCase, answer) {
  if (testCase.answer === null || testCase.waits) {
    assert.equal(answer, null, `${testCase.name}: answered ${answer}`);
  } else {
    assert.notEqual(answer, null, `${testCase.name}: no answer`);
    assert.deepEqual(typeof answer === 'string' ? JSON.parse(answer) : answer, testCase.answer, testCase.name);
  }
}

// The one stderr line a dropped case must leave, checked over the lines of all of them:
// as many lines as dropped cases, each case's text among them, no key in any.
export function checkDropLines(cases, lines, keys) {
  const dropped = cases.filter((c) => c.answer === null);
  assert.equal(lines.length, dropped.length, `one line per dropped request:\n${lines.join('\n')}`);
  for (const c of dropped) {
    assert.ok(lines.some((line) => line.includes(c.logged)), `${c.name}: no line with "${c.logged}"`);
  }
  for (const line of lines) {
    for (const key of keys) assert.ok(!line.toLowerCase().includes(key.toLowerCase()), 'a line shows a key');
  }
}
