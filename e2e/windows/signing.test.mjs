// Signing the Windows program and its installer (packaging/windows/sign, which the build runs
// when a certificate is given): a throw-away self-signed certificate made here signs copies of
// what out-win/ holds, and osslsigncode reads each signature back; a wrong password fails
// clearly and leaves the file as it was; without a certificate the build signs nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import { run } from '../lib/processes.mjs';
import { exePath, outWinDir } from './lib/wine_host.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const sign = path.resolve(here, '..', '..', 'packaging', 'windows', 'sign');
const msiPath = fs.readdirSync(outWinDir).filter((f) => /^tzolvan-clock-.*\.msi$/.test(f)).map((f) => path.join(outWinDir, f))[0];
const signer = 'Tzolvan Clock test signer';

describe('signing the program and the installer', () => {
  let dir;
  const file = (name) => path.join(dir, name);

  before(async () => {
    assert.ok(fs.existsSync(exePath), `${exePath} is not built`);
    assert.ok(msiPath, `no installer in ${outWinDir}`);
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tz-sign-'));
    fs.writeFileSync(file('password'), 'not a real secret\n');
    await run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', `/CN=${signer}`,
      '-addext', 'extendedKeyUsage=codeSigning', '-keyout', file('key.pem'), '-out', file('cert.pem')]);
    await run('openssl', ['pkcs12', '-export', '-inkey', file('key.pem'), '-in', file('cert.pem'),
      '-out', file('cert.p12'), '-passout', `file:${file('password')}`]);
  });
  after(() => fs.rmSync(dir, { recursive: true, force: true }));

  const signWith = (target, env) => run(sign, [target], { env: { PATH: process.env.PATH, ...env }, allowFailure: true });
  const verify = (target) => run('osslsigncode', ['verify', '-CAfile', file('cert.pem'), '-in', target], { allowFailure: true });

  for (const [what, original] of [['the program', exePath], ['the installer', msiPath ?? '']]) {
    test(`${what} is signed with the certificate given, and the signature verifies`, async () => {
      const copy = file(path.basename(original));
      fs.copyFileSync(original, copy);
      const signed = await signWith(copy, { TZ_SIGN_PKCS12: file('cert.p12'), TZ_SIGN_PASSWORD_FILE: file('password') });
      assert.equal(signed.status, 0, signed.stderr);
      const { status, stdout, stderr } = await verify(copy);
      assert.equal(status, 0, stdout + stderr);
      assert.match(stdout, /Signature verification: ok/);
      assert.match(stdout, new RegExp(`Subject: /CN=${signer}`));
      assert.deepEqual(fs.readdirSync(dir).filter((f) => f.includes('.signing')), [], 'nothing left beside it');
    });
  }

  test('a wrong password fails with a message naming the file, and leaves it as it was', async () => {
    const copy = file('wrong-password.exe');
    fs.copyFileSync(exePath, copy);
    fs.writeFileSync(file('other-password'), 'something else\n');
    const signed = await signWith(copy, { TZ_SIGN_PKCS12: file('cert.p12'), TZ_SIGN_PASSWORD_FILE: file('other-password') });
    assert.notEqual(signed.status, 0);
    assert.match(signed.stderr, new RegExp(`sign: could not sign ${copy.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`));
    assert.ok(fs.readFileSync(copy).equals(fs.readFileSync(exePath)));
  });

  test('a certificate file that is not there fails before anything is signed', async () => {
    const signed = await signWith(exePath, { TZ_SIGN_PKCS12: file('missing.p12') });
    assert.notEqual(signed.status, 0);
    assert.match(signed.stderr, /TZ_SIGN_PKCS12: no certificate file .*missing\.p12/);
  });

  test('without a certificate the build leaves the program and the installer unsigned', { skip: process.env.TZ_SIGN_PKCS12 && 'this build was given a certificate' }, async () => {
    for (const built of [exePath, msiPath]) {
      const { status, stdout, stderr } = await run('osslsigncode', ['verify', '-in', built], { allowFailure: true });
      assert.notEqual(status, 0, built);
      assert.match(stdout + stderr, /no signature/i, built);
    }
  });
});
