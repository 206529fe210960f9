// Installing the built program as a Linux application: the install tree, the desktop entry and
// the AppStream metadata as the freedesktop validators see them, the Debian package as lintian
// sees it, and one start of the installed program on a private desktop.
// The build tree is TZ_OUT_DIR, by default out/ of this repository.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { run } from './lib/processes.mjs';
import { startBed } from './lib/bed.mjs';
import { property, waitForWindow } from './lib/x11.mjs';

const repoDir = fileURLToPath(new URL('..', import.meta.url));
const outDir = path.resolve(process.env.TZ_OUT_DIR ?? path.join(repoDir, 'out'));

const program = 'tzolvan-clock';
const appId = 'com.tzolvan.clock';
const title = 'Tzolvan Clock';
const iconSizes = [16, 24, 32, 48, 64, 128, 256];

// Everything the install puts under its prefix, and nothing else: the automation build, the
// tests and the bundle generator stay in the build tree.
const installedFiles = [
  `bin/${program}`,
  `share/applications/${appId}.desktop`,
  `share/metainfo/${appId}.metainfo.xml`,
  ...iconSizes.map((n) => `share/icons/hicolor/${n}x${n}/apps/${program}.png`),
  `share/icons/hicolor/scalable/apps/${program}.svg`,
  `share/man/man1/${program}.1.gz`,
  `share/doc/${program}/copyright`,
  `share/doc/${program}/changelog.gz`,
].sort();

const desktopEntryPath = `share/applications/${appId}.desktop`;
const metainfoPath = `share/metainfo/${appId}.metainfo.xml`;

let tmpDir;
let prefix;
let deb;  // the package cpack made

before(async () => {
  assert.ok(fs.existsSync(path.join(outDir, program)),
    `no ${program} in ${outDir}: build it first (scripts/build), or point TZ_OUT_DIR at a build tree`);
  tmpDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tz-install-'));
  prefix = path.join(tmpDir, 'prefix');
  const install = await run('cmake', ['--install', outDir, '--prefix', prefix], { allowFailure: true, timeout: 60000 });
  assert.equal(install.status, 0, `cmake --install failed:\n${install.stdout}${install.stderr}`);
});

after(() => {
  if (tmpDir) fs.rmSync(tmpDir, { recursive: true, force: true });
});

function filesUnder(root, dir = '') {
  return fs.readdirSync(path.join(root, dir), { withFileTypes: true }).flatMap((entry) => {
    const relative = path.posix.join(dir, entry.name);
    return entry.isDirectory() ? filesUnder(root, relative) : [relative];
  });
}

// The keys of the [Desktop Entry] group; the entry has no other group.
function desktopEntry(text) {
  const keys = {};
  let group = '';
  for (const line of text.split('\n')) {
    if (/^\s*(#|$)/.test(line)) continue;
    const header = /^\[(.+)\]$/.exec(line.trim());
    if (header) {
      group = header[1];
      continue;
    }
    const at = line.indexOf('=');
    if (group === 'Desktop Entry' && at > 0) keys[line.slice(0, at).trim()] = line.slice(at + 1).trim();
  }
  return keys;
}

// Width and height from a PNG's IHDR chunk.
function pngSize(file) {
  const bytes = fs.readFileSync(file);
  assert.ok(bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])),
    `${file} is not a PNG`);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The releases a Debian changelog lists, newest first: [{ version, date: 'YYYY-MM-DD' }].
function changelogReleases(text) {
  const releases = [];
  for (const line of text.split('\n')) {
    const entry = new RegExp(`^${program} \\(([^)]+)\\) \\S+; urgency=\\w+$`).exec(line);
    if (entry) releases.push({ version: entry[1] });
    const trailer = /^ -- .+ <[^>]+>  (\w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4})$/.exec(line);
    if (trailer) releases.at(-1).date = new Date(trailer[1]).toISOString().slice(0, 10);
  }
  return releases;
}

// The program's version: the project's, which its identity is made from.
function identityVersion() {
  const source = fs.readFileSync(path.join(repoDir, 'CMakeLists.txt'), 'utf8');
  return /^project\(tzolvan-clock VERSION (\S+)/m.exec(source)[1];
}

test('cmake --install puts the program, its desktop entry, icons and metadata under the prefix', async () => {
  assert.deepEqual(filesUnder(prefix).sort(), installedFiles);

  const binary = path.join(prefix, 'bin', program);
  assert.ok(fs.statSync(binary).mode & 0o111, 'the program is not executable');
  const { stdout: kind } = await run('file', ['-b', binary]);
  assert.match(kind, /^ELF .*executable/);

  for (const n of iconSizes) {
    assert.deepEqual(pngSize(path.join(prefix, `share/icons/hicolor/${n}x${n}/apps/${program}.png`)), [n, n],
      `the ${n}x${n} icon has the wrong size`);
  }
  const svg = fs.readFileSync(path.join(prefix, `share/icons/hicolor/scalable/apps/${program}.svg`), 'utf8');
  assert.match(svg, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" [^>]*viewBox="0 0 16 16"/);
});

test('the desktop entry validates and starts the program by name with its icon and window class', async () => {
  const file = path.join(prefix, desktopEntryPath);
  const validation = await run('desktop-file-validate', [file], { allowFailure: true });
  // it prints errors, warnings and hints alike: a clean entry gets no output at all
  assert.equal(validation.status, 0, validation.stdout);
  assert.equal(validation.stdout.trim(), '', `desktop-file-validate has remarks:\n${validation.stdout}`);

  const keys = desktopEntry(fs.readFileSync(file, 'utf8'));
  const expected = {
    Type: 'Application',
    Name: title,
    Exec: program,
    Icon: program,
    Terminal: 'false',
    Categories: 'Utility;Clock;',
    // GTK's WM_CLASS class part for g_set_prgname("tzolvan-clock")
    StartupWMClass: 'Tzolvan-clock',
  };
  for (const [key, value] of Object.entries(expected)) assert.equal(keys[key], value, `${key}=`);
  assert.ok(keys.Comment?.length > 0, 'the entry has no Comment');
});

test('the AppStream metadata validates and names the entry, the release and the developer', async () => {
  const file = path.join(prefix, metainfoPath);
  // Debian 12's appstreamcli (0.16) predates <developer> and reports it as an unknown tag,
  // an info only; errors and warnings fail the check.
  for (const args of [['validate', '--no-net', file], ['validate-tree', '--no-net', prefix]]) {
    const validation = await run('appstreamcli', args, { allowFailure: true });
    const report = validation.stdout + validation.stderr;
    assert.equal(validation.status, 0, `appstreamcli ${args[0]} failed:\n${report}`);
    assert.doesNotMatch(report, /^[EW]: /m, `appstreamcli ${args[0]} has errors or warnings:\n${report}`);
  }

  const xml = fs.readFileSync(file, 'utf8');
  const expected = [
    [/<id>([^<]+)<\/id>/, appId],
    [/<name>([^<]+)<\/name>/, title],
    [/<launchable type="desktop-id">([^<]+)</, path.basename(desktopEntryPath)],
    [/<metadata_license>([^<]+)</, 'CC0-1.0'],
    [/<project_license>([^<]+)</, 'MIT'],
    [/<release version="([^"]+)" date="\d{4}-\d\d-\d\d"/, identityVersion()],
    [/<developer id="[a-z0-9.]+">\s*<name>([^<]+)</, 'Pelko'],
    [/<url type="homepage">([^<]+)</, 'https://github.com/pelko'],
  ];
  for (const [pattern, value] of expected) assert.equal(pattern.exec(xml)?.[1], value, `${pattern}`);
  assert.match(xml, /<content_rating type="oars-1\.\d"/);

  // the screenshot scripts/screenshot made, as committed, under its published address
  const shot = /<screenshot type="default">\s*<caption>[^<]+<\/caption>\s*<image type="source" width="(\d+)" height="(\d+)">([^<]+)</.exec(xml);
  assert.ok(shot, `no default screenshot with a caption in\n${xml}`);
  const committed = path.join(repoDir, 'packaging/screenshots/clock.png');
  assert.deepEqual([Number(shot[1]), Number(shot[2])], pngSize(committed), 'the screenshot\'s size as the metadata gives it');
  assert.match(shot[3], /^https:\/\/.+\/packaging\/screenshots\/clock\.png$/);

  // the release history is the package's changelog
  const releases = [...xml.matchAll(/<release version="([^"]+)" date="([^"]+)"/g)]
    .map(([, version, date]) => ({ version, date }));
  const changelog = zlib.gunzipSync(fs.readFileSync(path.join(prefix, `share/doc/${program}/changelog.gz`))).toString('utf8');
  assert.deepEqual(changelogReleases(changelog), releases);
  assert.equal(releases[0].version, identityVersion(), 'the newest release is the program\'s version');
});

test('cpack makes a .deb with the same files and the libraries it needs as dependencies', { timeout: 300000 }, async (t) => {
  const packageDir = path.join(tmpDir, 'deb');
  const cpack = await run('cpack', ['-G', 'DEB', '-B', packageDir, '--config', path.join(outDir, 'CPackConfig.cmake')],
    { allowFailure: true, timeout: 280000 });
  assert.equal(cpack.status, 0, `cpack failed:\n${cpack.stdout}${cpack.stderr}`);
  const debs = fs.readdirSync(packageDir).filter((name) => name.endsWith('.deb'));
  assert.equal(debs.length, 1, `expected one .deb in ${packageDir}, found: ${debs.join(', ')}`);
  deb = path.join(packageDir, debs[0]);

  const { stdout: listing } = await run('dpkg-deb', ['-c', deb]);
  const packaged = listing.split('\n').filter(Boolean)
    .map((line) => line.slice(line.indexOf('./')))
    .filter((entry) => !entry.endsWith('/'))
    .sort();
  assert.deepEqual(packaged, installedFiles.map((file) => `./usr/${file}`));

  const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();
  assert.equal(await field('Package'), program);
  assert.equal(await field('Version'), identityVersion());
  assert.notEqual(await field('Maintainer'), '');
  assert.notEqual(await field('Section'), '');
  assert.notEqual(await field('Description'), '');
  const depends = await field('Depends');
  // computed from the program's shared libraries, so the toolkit and the web view are in it
  for (const library of ['libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libbrotli1']) {
    assert.match(depends, new RegExp(`(^|, )${library.replaceAll('.', '\\.')}( |,|$)`), `Depends: ${depends}`);
  }
  t.diagnostic(`${debs[0]}: ${fs.statSync(deb).size} bytes; Depends: ${depends}`);
});

test('lintian finds no error and no warning in the .deb', { timeout: 300000 }, async (t) => {
  assert.ok(deb, 'no .deb: cpack failed above');
  const lintian = await run('lintian', ['--fail-on', 'error,warning', '--display-info', deb],
    { allowFailure: true, timeout: 280000 });
  const tags = lintian.stdout.split('\n').filter((line) => /^[EWI]: /.test(line));
  assert.deepEqual(tags.filter((line) => /^[EW]: /.test(line)), [], `lintian:\n${lintian.stdout}${lintian.stderr}`);
  assert.equal(lintian.status, 0, `lintian failed:\n${lintian.stdout}${lintian.stderr}`);
  // the remarks of information level, which the README lists
  t.diagnostic(tags.join('; ') || 'no remarks');
});

test('the packaged program is stripped, its debug symbols in the dbgsym package under its build ID', async () => {
  assert.ok(deb, 'no .deb: cpack failed above');
  const dir = path.dirname(deb);
  const ddebs = fs.readdirSync(dir).filter((name) => name.endsWith('.ddeb'));
  assert.deepEqual(ddebs, [`${program}-dbgsym_${identityVersion()}_amd64.ddeb`]);
  const unpacked = path.join(tmpDir, 'unpacked');
  await run('dpkg-deb', ['-x', deb, unpacked]);
  await run('dpkg-deb', ['-x', path.join(dir, ddebs[0]), unpacked]);

  const binary = path.join(unpacked, 'usr/bin', program);
  const { stdout: kind } = await run('file', ['-b', binary]);
  assert.match(kind.trim(), /, stripped$/);
  assert.doesNotMatch(kind, /with debug_info/);
  const buildId = /Build ID: ([0-9a-f]+)/.exec((await run('readelf', ['-n', binary])).stdout)?.[1];
  assert.ok(buildId, 'the program has no build ID');
  const symbols = path.join(unpacked, 'usr/lib/debug/.build-id', buildId.slice(0, 2), `${buildId.slice(2)}.debug`);
  assert.ok(fs.existsSync(symbols), `no ${symbols}`);
  assert.match((await run('file', ['-b', symbols])).stdout, /with debug_info/);
});

test('the installed program opens its window with the class the desktop entry names', { timeout: 60000 }, async () => {
  const startupWmClass = desktopEntry(fs.readFileSync(path.join(prefix, desktopEntryPath), 'utf8')).StartupWMClass;
  const bed = await startBed();
  try {
    const clock = bed.spawn(program, path.join(prefix, 'bin', program), [], {
      env: { XDG_DATA_DIRS: `${path.join(prefix, 'share')}:/usr/local/share:/usr/share` },
    });
    const id = await waitForWindow(bed, title, { pid: clock.pid });
    // WM_CLASS(STRING) = "instance", "class"
    const wmClass = [...(await property(bed, id, 'WM_CLASS')).matchAll(/"([^"]*)"/g)].map((m) => m[1]);
    assert.deepEqual(wmClass, [program, startupWmClass]);
  } finally {
    await bed.stop();
  }
});
