// The per-user installer under Wine: msiexec installs without elevation into the user's local
// programs folder with a Start-menu shortcut and an uninstall entry; the installed program
// runs; a newer package replaces the older one; uninstalling removes the program and its Run
// value and leaves the user's settings folder alone.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { run } from '../lib/processes.mjs';
import { exePath, outWinDir, runKey, windowsPath } from './lib/wine_host.mjs';
import { wineWidget } from './lib/wine_widget.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const msiPath = path.join(outWinDir, 'tzolvan-clock-0.1.0-x64.msi');
const iconPath = path.join(outWinDir, 'generated', 'tzolvan-clock.ico');
// Windows keeps the uninstall entry of a per-user package where the user's context says; Wine
// writes it under HKLM. Both are read.
const uninstallKeys = ['HKCU', 'HKLM'].map((root) => `${root}\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall`);
const userProductsKey = 'HKCU\\Software\\Microsoft\\Installer\\Products';

// Every key below `key` as {key: last name, values}, from `reg query /s`.
async function registryTree(prefix, key) {
  const { stdout } = await prefix.run(['reg', 'query', key, '/s'], { allowFailure: true });
  const keys = [];
  for (const line of stdout.split(/\r?\n/)) {
    if (line.startsWith('HKEY_')) {
      keys.push({ key: line.trim().split('\\').pop(), values: {} });
    } else if (keys.length && line.trim()) {
      const [name, , ...value] = line.trim().split(/\s{4,}|\t+/);
      keys.at(-1).values[name] = value.join(' ');
    }
  }
  return keys;
}

async function uninstallEntries(prefix) {
  const entries = [];
  for (const key of uninstallKeys) entries.push(...await registryTree(prefix, key));
  return entries.filter((e) => e.values.DisplayName === 'Tzolvan Clock');
}

async function productCode(msi) {
  const { stdout } = await run('msiinfo', ['export', msi, 'Property']);
  return stdout.match(/^ProductCode\t(\{[0-9A-F-]+\})/m)[1];
}

describe('the installer under Wine', () => {
  let user; // the Wine user's profile folder, Linux side
  let local; // %LOCALAPPDATA%
  let installed; // the program's folder
  let shortcut;
  const newerMsi = () => path.join(widget.bed.root, 'tzolvan-clock-0.2.0-x64.msi');
  const rebuiltMsi = () => path.join(widget.bed.root, 'tzolvan-clock-0.1.0-rebuilt-x64.msi');
  const approvalKey = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run';

  const widget = wineWidget({ needs: [msiPath], trayer: false, runtime: false });
  before(async () => {
    // No web view runtime: the installed program must stop at once with 101.
    await widget.prefix.removeStandinRuntime();
    const users = path.join(widget.prefix.dir, 'drive_c', 'users');
    user = path.join(users, fs.readdirSync(users).find((name) => name !== 'Public'));
    local = path.join(user, 'AppData', 'Local');
    installed = path.join(local, 'Programs', 'Tzolvan Clock');
    shortcut = path.join(user, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'Tzolvan Clock.lnk');
    // A newer version of the same package, as a later release would build it.
    await run(path.join(repo, 'packaging', 'windows', 'make-msi'), ['0.2.0', exePath, iconPath, newerMsi()], { timeout: 60000 });
    // The same version built again: a product code of its own.
    await run(path.join(repo, 'packaging', 'windows', 'make-msi'), ['0.1.0', exePath, iconPath, rebuiltMsi()], { timeout: 60000 });
  });

  test('the package asks for no elevation and installs per user', async () => {
    const { stdout } = await run('msiinfo', ['suminfo', msiPath]);
    // Word count 10: compressed (2) and no elevation needed (8).
    assert.match(stdout, /^Source: 10 /m);
    assert.match(stdout, /^Template: x64;1033$/m);
    const { stdout: properties } = await run('msiinfo', ['export', msiPath, 'Property']);
    assert.doesNotMatch(properties, /^ALLUSERS\t/m, 'no ALLUSERS: a per-user installation');
    assert.match(properties, /^ARPPRODUCTICON\t/m);
    const { stdout: shortcutProperties } = await run('msiinfo', ['export', msiPath, 'MsiShortcutProperty']);
    assert.match(shortcutProperties, /^AppUserModelID\tStartMenuShortcut\tSystem\.AppUserModel\.ID\tcom\.tzolvan\.clock$/m);
  });

  test('the package replaces the same version as a newer one, names the runtime it needs, and removes both login values', async () => {
    const table = async (name) => (await run('msiinfo', ['export', msiPath, name])).stdout.split(/\r?\n/).slice(3)
      .filter(Boolean).map((line) => line.split('\t'));
    const upgrades = Object.fromEntries((await table('Upgrade')).map(([, min, max, , attributes, , property]) => [property, { min, max, attributes: Number(attributes) }]));
    // 512 msidbUpgradeAttributesVersionMaxInclusive, 256 ...VersionMinInclusive, 2 ...OnlyDetect.
    assert.deepEqual(upgrades.WIX_UPGRADE_DETECTED, { min: '', max: '0.1.0', attributes: 1 | 512 });
    assert.deepEqual(upgrades.WIX_DOWNGRADE_DETECTED, { min: '0.1.0', max: '', attributes: 2 }, 'the same version is no downgrade');
    const actions = Object.fromEntries((await table('CustomAction')).map(([action, , , target]) => [action, target]));
    assert.match(actions.RemoveStartupApproval, /reg\.exe" delete "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run" \/v tzolvan-clock \/f$/);
    const sequence = Object.fromEntries((await table('InstallExecuteSequence')).map(([action, condition]) => [action, condition]));
    assert.equal(sequence.RemoveStartupApproval, 'REMOVE~="ALL" AND NOT UPGRADINGPRODUCTCODE');
    const { stdout } = await run('msiinfo', ['suminfo', msiPath]);
    assert.match(stdout, /^Subject: Tzolvan Clock 0\.1\.0, needs the Microsoft Edge WebView2 Runtime$/m);
    assert.match(stdout, /^Comments: .*Microsoft Edge WebView2 Runtime: https:\/\/developer\.microsoft\.com\/microsoft-edge\/webview2\/$/m);
  });

  test('msiexec /i installs the program, its shortcut and its uninstall entry', async () => {
    const { status } = await widget.prefix.run(['msiexec', '/i', windowsPath(msiPath), '/qn'], { timeout: 120000, allowFailure: true });
    assert.equal(status, 0);
    assert.ok(fs.statSync(path.join(installed, 'tzolvan-clock.exe')).size > 0);
    assert.deepEqual(fs.readFileSync(path.join(installed, 'tzolvan-clock.exe')), fs.readFileSync(exePath));

    // The shortcut points at the installed program.
    const link = fs.readFileSync(shortcut);
    assert.equal(link.readUInt32LE(0), 0x4c, 'a shell link');
    assert.ok(link.toString('latin1').includes('tzolvan-clock.exe') || link.toString('utf16le').includes('tzolvan-clock.exe'));

    const entries = await uninstallEntries(widget.prefix);
    assert.equal(entries.length, 1, JSON.stringify(entries));
    const { key, values } = entries[0];
    assert.equal(key, await productCode(msiPath));
    assert.equal(values.DisplayVersion, '0.1.0');
    assert.equal(values.Publisher, 'tzolvan');

    // Add/Remove Programs shows the product's icon: the package's icon, cached per user.
    const products = (await registryTree(widget.prefix, userProductsKey)).filter((p) => p.values.ProductName === 'Tzolvan Clock');
    assert.equal(products.length, 1);
    const icon = products[0].values.ProductIcon;
    assert.match(icon, /^C:\\users\\[^\\]+\\AppData\\Roaming\\Microsoft\\Installer\\\{[0-9A-F-]+\}\\tzolvan_clock\.ico$/i);
    const iconFile = path.join(widget.prefix.dir, 'drive_c', ...icon.slice(3).split('\\'));
    assert.deepEqual(fs.readFileSync(iconFile), fs.readFileSync(iconPath));
  });

  test('the installed program starts and, without a web view runtime, exits with 101', async () => {
    const { status, stderr } = await widget.prefix.run([windowsPath(path.join(installed, 'tzolvan-clock.exe'))], { allowFailure: true });
    assert.equal(status, 101, stderr);
    assert.match(stderr, /error while running tzolvan-clock application: .*WebView2 Runtime is not installed/);
  });

  test('a rebuild of the same version replaces the installed package: one entry in Add/Remove Programs', async () => {
    assert.notEqual(await productCode(rebuiltMsi()), await productCode(msiPath));
    const { status } = await widget.prefix.run(['msiexec', '/i', windowsPath(rebuiltMsi()), '/qn'], { timeout: 120000, allowFailure: true });
    assert.equal(status, 0);
    const entries = await uninstallEntries(widget.prefix);
    assert.deepEqual(entries.map((e) => [e.key, e.values.DisplayVersion]), [[await productCode(rebuiltMsi()), '0.1.0']]);
    assert.ok(fs.existsSync(path.join(installed, 'tzolvan-clock.exe')));
  });

  test('a newer package replaces the older one', async () => {
    const { status } = await widget.prefix.run(['msiexec', '/i', windowsPath(newerMsi()), '/qn'], { timeout: 120000, allowFailure: true });
    assert.equal(status, 0);
    const entries = await uninstallEntries(widget.prefix);
    assert.deepEqual(entries.map((e) => [e.key, e.values.DisplayVersion]), [[await productCode(newerMsi()), '0.2.0']]);
    assert.ok(fs.existsSync(path.join(installed, 'tzolvan-clock.exe')));
    assert.ok(fs.existsSync(shortcut));
  });

  // Windows Installer sets UPGRADINGPRODUCTCODE when it removes the package a newer one
  // replaces; Wine's RemoveExistingProducts does not, so the removal is played here as Windows
  // runs it.
  test('removing the package for an upgrade keeps start at login', async () => {
    await widget.prefix.run(['reg', 'add', runKey, '/v', 'tzolvan-clock', '/t', 'REG_SZ', '/d', '"C:\\tzolvan-clock.exe" --minimized', '/f']);
    const { status } = await widget.prefix.run(['msiexec', '/x', windowsPath(newerMsi()), '/qn',
      'UPGRADINGPRODUCTCODE={00000000-0000-0000-0000-000000000001}'], { timeout: 120000, allowFailure: true });
    assert.equal(status, 0);
    assert.ok(!fs.existsSync(installed), 'the program folder is gone');
    assert.notEqual(await widget.prefix.regQuery(runKey, 'tzolvan-clock'), null, 'the Run value is kept');
    await widget.prefix.run(['msiexec', '/i', windowsPath(newerMsi()), '/qn'], { timeout: 120000 });
    assert.ok(fs.existsSync(path.join(installed, 'tzolvan-clock.exe')));
  });

  test('msiexec /x removes the program, its shortcut, entry, Run and StartupApproved values, and keeps the settings', async () => {
    const settings = path.join(local, 'com.tzolvan.clock');
    fs.mkdirSync(path.join(settings, 'EBWebView', 'Default'), { recursive: true });
    fs.writeFileSync(path.join(settings, 'EBWebView', 'Default', 'settings-probe'), 'kept');
    await widget.prefix.run(['reg', 'add', runKey, '/v', 'tzolvan-clock', '/t', 'REG_SZ', '/d', '"C:\\tzolvan-clock.exe" --minimized', '/f']);
    // Switched off in the startup-apps list, as Windows records it.
    await widget.prefix.run(['reg', 'add', approvalKey, '/v', 'tzolvan-clock', '/t', 'REG_BINARY', '/d', '030000000000000000000000', '/f']);

    const { status } = await widget.prefix.run(['msiexec', '/x', windowsPath(newerMsi()), '/qn'], { timeout: 120000, allowFailure: true });
    assert.equal(status, 0);
    assert.ok(!fs.existsSync(installed), 'the program folder is gone');
    assert.ok(!fs.existsSync(shortcut), 'the shortcut is gone');
    assert.deepEqual(await uninstallEntries(widget.prefix), []);
    assert.equal(await widget.prefix.regQuery(runKey, 'tzolvan-clock'), null, 'the Run value is gone');
    assert.equal(await widget.prefix.regQuery(approvalKey, 'tzolvan-clock'), null, 'the StartupApproved value is gone');
    assert.equal(fs.readFileSync(path.join(settings, 'EBWebView', 'Default', 'settings-probe'), 'utf8'), 'kept');
  });
});
