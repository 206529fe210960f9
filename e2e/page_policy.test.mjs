// The page's content security policy: served with every response of the private scheme, it
// keeps the page working (its boot script, its wrapper's style, its sheets and the bridge) and
// refuses whatever would load from elsewhere, or put a frame or an object into the page.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, describe, test } from 'node:test';

import { waitForClock, waitForSettingsApplied } from './lib/clock_page.mjs';
import { drivenWidget } from './lib/widget.mjs';

// A server on the loopback that records every request it gets: nothing may reach it.
function startRecordingServer() {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'content-type': 'text/javascript', 'access-control-allow-origin': '*' });
    response.end('window.__remoteRan = true;');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    requests, url: `http://127.0.0.1:${server.address().port}`, close: () => server.close(),
  })));
}

// Adds an element the way a script that got into the page would, and resolves with what
// happened to it: the directive the policy refused it by, or "loaded".
function tryElement(program, markup, loads) {
  return program.session.executeAsync(`
    const [markup, done] = arguments;
    const holder = document.createElement('div');
    let settled = false;
    const finish = (outcome) => { if (!settled) { settled = true; holder.remove(); done(outcome); } };
    document.addEventListener('securitypolicyviolation',
      (event) => finish('refused by ' + event.effectiveDirective), { once: true });
    holder.innerHTML = markup;
    const element = holder.firstElementChild;
    // a refused frame still loads (an empty document): only the policy's refusal tells
    if (element.localName !== 'iframe') element.addEventListener('load', () => finish('loaded'));
    document.body.append(holder);
    // an element made by innerHTML does not run a script: make a live one
    if (element.localName === 'script') {
      const live = document.createElement('script');
      live.src = element.src;
      live.addEventListener('load', () => finish('loaded'));
      element.replaceWith(live);
    }
  `, [markup], { timeout: 10000 }).then((outcome) => ({ markup, loads, outcome }));
}

describe('the page under its content security policy', () => {
  let remote;
  const widget = drivenWidget({
    prepare: async () => { remote = await startRecordingServer(); },
    ready: async (program) => {
      await waitForClock(program);
      await waitForSettingsApplied(program);
    },
  });
  after(() => remote?.close());

  test('comes with every response of the page, as an HTTP header', async () => {
    const policies = await widget.program.session.executeAsync(`
      const done = arguments[0];
      Promise.all(['/', '/favicon.png', '/no-such-file.js'].map(async (path) =>
        [path, (await fetch(path)).headers.get('content-security-policy')]))
        .then((pairs) => done(Object.fromEntries(pairs)), (error) => done(String(error)));
    `);
    for (const [path, policy] of Object.entries(policies)) {
      assert.equal(typeof policy, 'string', `${path} has no policy`);
      for (const directive of ["default-src 'self'", "connect-src 'self'", "img-src 'self'",
        "style-src 'self'", "frame-src 'none'", "object-src 'none'"]) {
        assert.ok(policy.includes(directive), `${path}: "${directive}" not in ${policy}`);
      }
      assert.match(policy, /script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='/);
      assert.doesNotMatch(policy, /unsafe-inline|unsafe-eval|\*/);
    }
  });

  test('lets the page boot into its wrapper and reach the host', async () => {
    // the boot script ran (the clock ticks) and the wrapper's inline style applies
    assert.equal(await widget.program.execute('return getComputedStyle(document.body.firstElementChild).display'), 'contents');
    assert.equal(await widget.program.execute(
      'return getComputedStyle(document.querySelector(".app-container")).borderTopLeftRadius'), '8px');
    assert.deepEqual(await widget.program.invoke('app.name'), { ok: true, value: 'tzolvan-clock' });
  });

  test('refuses scripts, images, frames and objects from elsewhere, and frames of its own', async () => {
    const outcomes = [];
    for (const [markup, refusedBy] of [
      [`<script src="${remote.url}/script.js"></script>`, 'script-src-elem'],
      [`<img src="${remote.url}/image.png">`, 'img-src'],
      [`<iframe src="${remote.url}/frame.html"></iframe>`, 'frame-src'],
      ['<iframe src="/"></iframe>', 'frame-src'],
      [`<object data="${remote.url}/object.swf"></object>`, 'object-src'],
    ]) {
      outcomes.push({ ...(await tryElement(widget.program, markup)), expected: `refused by ${refusedBy}` });
    }
    assert.deepEqual(outcomes.map(({ markup, outcome }) => [markup, outcome]),
      outcomes.map(({ markup, expected }) => [markup, expected]));
    const connection = await widget.program.session.executeAsync(`
      fetch(arguments[0]).then(() => arguments[1]('fetched'), (error) => arguments[1](error.name));
    `, [`${remote.url}/data.json`]);
    assert.equal(connection, 'TypeError');
    assert.equal(await widget.program.execute('return window.__remoteRan === true'), false);
    assert.deepEqual(remote.requests, []);
  });
});
