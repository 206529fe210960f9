// Runs every subject in fresh test beds, several times, and reports the figures side by side.
// bench/run builds what this needs and starts it; see the Benchmark section of README.md.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { Child, sleep, timedOut } from './children.mjs';
import { summarize, figuresTable, rolesTable, ratios, ratiosTable, comparisonTable } from './report.mjs';
import { otherWebKitProcesses } from './proc.mjs';
import { bundleSize, executableSize } from './sizes.mjs';

const benchDir = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const repoDir = path.dirname(benchDir);
const outDir = path.join(benchDir, 'out');
const resultsDir = path.join(benchDir, 'results');
const log = (...parts) => process.stderr.write(`${parts.join(' ')}\n`);

function setting(name, fallback, { integer = false, min = 0 } = {}) {
  const text = process.env[name];
  if (text === undefined || text === '') return fallback;
  const value = Number(text);
  if (!Number.isFinite(value) || value <= min || (integer && !Number.isInteger(value))) {
    throw new Error(`${name} must be ${integer ? 'a whole number' : 'a number'} above ${min}, not "${text}"`);
  }
  return value;
}

function readSettings() {
  const programDir = path.resolve(process.env.TZ_OUT_DIR || path.join(repoDir, 'out'));
  // baseline: the program of another CMake tree (BENCH_BASELINE_DIR), an earlier build to pair
  // with this one
  const all = ['empty', 'naive', 'program', 'baseline'];
  const byDefault = ['empty', 'naive', 'program'];
  const chosen = (process.env.BENCH_SUBJECTS || byDefault.join(',')).split(',').map((name) => name.trim()).filter(Boolean);
  const unknown = chosen.filter((name) => !all.includes(name));
  if (unknown.length) throw new Error(`BENCH_SUBJECTS: unknown subject ${unknown.join(', ')} (known: ${all.join(', ')})`);
  return {
    runs: setting('BENCH_RUNS', 3, { integer: true }),
    settleSeconds: setting('BENCH_SETTLE', 30),
    idleSeconds: setting('BENCH_IDLE', 60),
    textPixels: setting('BENCH_TEXT_PIXELS', 100, { integer: true }),
    programDir,
    baselineDir: process.env.BENCH_BASELINE_DIR ? path.resolve(process.env.BENCH_BASELINE_DIR) : null,
    subjects: all.filter((name) => chosen.includes(name)),
  };
}

// The program's page build is page/ in its CMake tree. A baseline tree configured before the
// trees had their own page folder left it as build/ beside the sources it was made from.
function programPageDir(programDir) {
  const own = path.join(programDir, 'page');
  if (fs.existsSync(own)) return own;
  try {
    const cache = fs.readFileSync(path.join(programDir, 'CMakeCache.txt'), 'utf8');
    const source = /^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$/m.exec(cache)?.[1];
    if (source && fs.existsSync(path.join(source, 'build'))) return path.join(source, 'build');
  } catch {
    // not a CMake tree
  }
  return own;
}

function describeSubjects(settings) {
  const reference = path.join(outDir, 'reference-window');
  const page = (name) => path.join(benchDir, 'reference', `${name}.html`);
  const program = path.join(settings.programDir, 'tzolvan-clock');
  const known = {
    empty: { title: 'empty page (floor)', command: reference, args: [page('empty')], textPixels: 0,
      bundle: bundleSize(page('empty')), executable: executableSize(reference) },
    naive: { title: 'naive clock', command: reference, args: [page('naive')], textPixels: settings.textPixels,
      bundle: bundleSize(page('naive')), executable: executableSize(reference) },
    program: { title: 'tzolvan-clock', command: program, args: [], textPixels: settings.textPixels, hide: true,
      bundle: bundleSize(programPageDir(settings.programDir)), executable: executableSize(program) },
  };
  const baseline = path.join(settings.baselineDir ?? '(BENCH_BASELINE_DIR not set)', 'tzolvan-clock');
  known.baseline = { ...known.program, title: 'tzolvan-clock, baseline tree', command: baseline,
    bundle: settings.baselineDir && bundleSize(programPageDir(settings.baselineDir)), executable: executableSize(baseline) };
  return settings.subjects.map((name) => ({ name, ...known[name] }));
}

function quiet(cmd, args) {
  try {
    return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], cwd: repoDir }).trim();
  } catch {
    return null;
  }
}

function machineInfo() {
  const osRelease = fs.existsSync('/etc/os-release') ? fs.readFileSync('/etc/os-release', 'utf8') : '';
  return {
    hostname: os.hostname(),
    os: /^PRETTY_NAME="?(.*?)"?$/m.exec(osRelease)?.[1] ?? os.type(),
    kernel: os.release(),
    cpu: os.cpus()[0]?.model ?? 'unknown',
    cores: os.cpus().length,
    memoryBytes: os.totalmem(),
    webkitgtk: quiet('pkg-config', ['--modversion', 'webkit2gtk-4.1']),
    gtk: quiet('pkg-config', ['--modversion', 'gtk+-3.0']),
    node: process.version,
    loadAverageAtStart: os.loadavg(),
    otherWebKitProcessesAtStart: otherWebKitProcesses(process.pid),
  };
}

// Every process of a bed carries TZ_BENCH_BED in its environment, also those the session bus
// started on request (accessibility bus and the like): end the ones still alive, by PID.
async function endLeftovers(root) {
  const marker = Buffer.from(`TZ_BENCH_BED=${root}\0`);
  for (let round = 0; round < 20; ++round) {
    const left = [];
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
      try {
        if (fs.readFileSync(`/proc/${entry}/environ`).includes(marker)) left.push(Number(entry));
      } catch {
        // ended meanwhile, or not ours to read
      }
    }
    if (left.length === 0) return;
    for (const pid of left) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // ended meanwhile
      }
    }
    await sleep(100);
  }
}

let activeBed = null;

async function runOnce(subject, number, settings) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tz-bench-'));
  activeBed = root;
  const dirs = Object.fromEntries(['home', 'config', 'data', 'cache', 'runtime']
    .map((name) => [name, path.join(root, name)]));
  for (const dir of Object.values(dirs)) fs.mkdirSync(dir, { mode: 0o700 });
  const shots = path.join(outDir, 'shots');
  fs.mkdirSync(shots, { recursive: true });
  const job = {
    subject: { name: subject.name, command: subject.command, args: subject.args, textPixels: subject.textPixels,
      hide: subject.hide ?? false },
    settleSeconds: settings.settleSeconds,
    idleSeconds: settings.idleSeconds,
    probe: path.join(outDir, 'paint-probe'),
    screenshot: path.join(shots, `${subject.name}-run${number}.png`),
    result: path.join(root, 'result.json'),
  };
  fs.writeFileSync(path.join(root, 'job.json'), JSON.stringify(job));
  // Nothing leaks in from our own session: a clean environment, fresh folders, no a11y bridge.
  const env = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    ...(process.env.TZ ? { TZ: process.env.TZ } : {}),
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    XDG_DATA_DIRS: '/usr/local/share:/usr/share',
    XDG_CONFIG_DIRS: '/etc/xdg',
    NO_AT_BRIDGE: '1',
    GSETTINGS_BACKEND: 'memory',
    TZ_BENCH_BED: root,
  };
  const session = new Child('dbus-run-session', 'dbus-run-session',
    ['--', process.execPath, path.join(benchDir, 'lib', 'one_run.mjs'), path.join(root, 'job.json')], { env });
  const limit = (settings.settleSeconds + settings.idleSeconds + 90) * 1000;
  const tooLong = await timedOut(session.exit, limit);
  if (tooLong) await session.stop();
  await endLeftovers(root);
  let result;
  try {
    result = JSON.parse(fs.readFileSync(job.result, 'utf8'));
  } catch {
    const why = tooLong ? 'took too long' : `ended (${JSON.stringify(session.status)})`;
    result = { subject: subject.name, ok: false, error: `the run ${why} without a result: ${session.stderr.slice(-1500)}` };
  }
  // WebKit's helpers may still be writing into the folders for a moment
  fs.rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  activeBed = null;
  return { run: number, ...result };
}

function progressLine(result, settings) {
  if (!result.ok) return `${result.subject} run ${result.run}/${settings.runs}: FAILED: ${result.error}`;
  const parts = [`mapped ${result.mappedMs?.toFixed(0) ?? '-'} ms`];
  if (result.firstTextMs !== undefined) parts.push(`text ${result.firstTextMs.toFixed(0)} ms`);
  else if (result.probeTimeout) parts.push(`no ${result.probeTimeout} seen`);
  parts.push(`PSS ${(result.memory.pss / 1048576).toFixed(1)} MiB`, `CPU ${result.idleCpuPercent.toFixed(2)} %`,
    `${result.idleCpuMsPerSecond.toFixed(2)} ms/s`, `${result.idleWakeupsPerSecond.toFixed(1)} wake-ups/s`);
  if (result.hiddenCpuMsPerSecond !== undefined) {
    parts.push(`hidden ${result.hiddenCpuMsPerSecond.toFixed(2)} ms/s, ${result.hiddenWakeupsPerSecond.toFixed(1)} wake-ups/s`);
  }
  return `${result.subject} run ${result.run}/${settings.runs}: ${parts.join(', ')}`;
}

// The latest earlier result that measured at least one of this run's subjects.
function previousResult(except, subjects) {
  if (!fs.existsSync(resultsDir)) return null;
  const names = new Set(subjects.filter((subject) => subject.runs.some((run) => run.ok)).map((subject) => subject.name));
  const files = fs.readdirSync(resultsDir).filter((name) => name.endsWith('.json') && name !== except).sort();
  for (const name of files.reverse()) {
    try {
      const data = JSON.parse(fs.readFileSync(path.join(resultsDir, name), 'utf8'));
      if (data.subjects?.some((subject) => names.has(subject.name) && subject.figures?.idleCpuPercent)) return { name, data };
    } catch {
      // not one of ours: look further back
    }
  }
  return null;
}

async function main() {
  const settings = readSettings();
  const subjects = describeSubjects(settings);
  const startedAt = new Date();
  const machine = machineInfo();
  const runnable = subjects.filter((subject) => {
    if (fs.existsSync(subject.command)) return true;
    subject.unavailable = `${subject.command} does not exist`;
    log(`note: ${subject.name} is not measured: ${subject.unavailable}`);
    return false;
  });
  const perRun = settings.settleSeconds + settings.idleSeconds + 3;
  log(`${settings.runs} run(s) x ${runnable.length} subject(s), ${settings.settleSeconds} s settle + ` +
    `${settings.idleSeconds} s idle each: about ${Math.ceil((settings.runs * runnable.length * perRun) / 60)} min`);

  for (const subject of subjects) subject.runs = [];
  for (let number = 1; number <= settings.runs; ++number) {
    // subjects take turns, so a burst of load elsewhere on the machine hits all of them alike
    for (const subject of runnable) {
      const result = await runOnce(subject, number, settings);
      subject.runs.push(result);
      log(progressLine(result, settings));
    }
  }
  for (const subject of subjects) subject.figures = summarize(subject.runs.filter((run) => run.ok));
  machine.loadAverageAtEnd = os.loadavg();

  const bySubject = Object.fromEntries(subjects.map((subject) => [subject.name, subject]));
  const ratioList = ratios(bySubject);
  const stamp = startedAt.toISOString().replace(/:/g, '-').replace(/\.\d+Z$/, 'Z');
  const record = {
    startedAt: startedAt.toISOString(),
    finishedAt: new Date().toISOString(),
    settings: { runs: settings.runs, settleSeconds: settings.settleSeconds, idleSeconds: settings.idleSeconds,
      textPixels: settings.textPixels },
    machine,
    git: { commit: quiet('git', ['rev-parse', 'HEAD']), changedFiles: quiet('git', ['status', '--porcelain'])?.split('\n').filter(Boolean).length ?? null },
    subjects: subjects.map(({ name, title, command, args, unavailable, bundle, executable, figures, runs }) =>
      ({ name, title, command, args, unavailable, bundle, executable, figures, runs })),
    ratios: ratioList,
  };
  fs.mkdirSync(resultsDir, { recursive: true });
  const resultFile = path.join(resultsDir, `${stamp}.json`);
  fs.writeFileSync(resultFile, `${JSON.stringify(record, null, 2)}\n`);

  const lines = [''];
  lines.push(`Footprint, min / median / max of ${settings.runs} run(s); memory ${settings.settleSeconds} s after exec, ` +
    `CPU over the ${settings.idleSeconds} s after that`);
  lines.push(`${machine.cpu}, ${machine.cores} cores, WebKitGTK ${machine.webkitgtk}, GTK ${machine.gtk}`);
  const others = Math.max(machine.otherWebKitProcessesAtStart,
    ...subjects.flatMap((subject) => subject.runs.map((run) => run.otherWebKitProcesses ?? 0)));
  const load = Math.max(machine.loadAverageAtStart[0], machine.loadAverageAtEnd[0]);
  if (load > 0.5 || others > 0) {
    lines.push(`NOISY: load average up to ${load.toFixed(2)}, up to ${others} other WebKit process(es) ` +
      'running beside a run (they share library pages, which lowers PSS; private dirty is not affected)');
  }
  lines.push('', figuresTable(subjects), '', rolesTable(subjects), '', ratiosTable(ratioList));
  const failed = subjects.flatMap((subject) => subject.runs.filter((run) => !run.ok));
  if (failed.length) lines.push('', `${failed.length} run(s) failed; their errors are in the result file.`);
  const previous = previousResult(path.basename(resultFile), subjects);
  if (previous) {
    const then = previous.data.settings ?? {};
    lines.push('', `Compared with bench/results/${previous.name} (${then.runs} run(s), ${then.settleSeconds} s settle, ` +
      `${then.idleSeconds} s idle):`, comparisonTable(previous.data, record));
  }
  lines.push('', `Results: ${path.relative(process.cwd(), resultFile)}`, `Screenshots: ${path.relative(process.cwd(), path.join(outDir, 'shots'))}/`);
  process.stdout.write(`${lines.join('\n')}\n`);
}

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, async () => {
    if (activeBed) {
      await endLeftovers(activeBed);
      fs.rmSync(activeBed, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
    process.exit(130);
  });
}

main().catch((error) => {
  log(`bench: ${error.message}`);
  process.exit(2);
});
