// One measured run of one subject, inside its own D-Bus session (dbus-run-session) with the
// fresh HOME and XDG folders the caller made. Reads a job file, writes a result file.
//
//   node one_run.mjs JOB.json
//
// Job: { subject: {name, command, args, textPixels, hide}, settleSeconds, idleSeconds,
//        probe, screenshot, result }
// A subject with `hide` is measured again with its window hidden: a close request, which the
// program answers by hiding (as it does for the tray), then the same idle time.
import fs from 'node:fs';

import { startDesktop } from './bed.mjs';
import { Child, sleep } from './children.mjs';
import { cpuSecondsOf, memoryOf, otherWebKitProcesses, threadActivityBetween, threadActivityOf } from './proc.mjs';

const job = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const { subject } = job;
const msSince = (start, ns = process.hrtime.bigint()) => Number(BigInt(ns) - start) / 1e6;

// Waits for the probe's report: when the window mapped and when its text was painted.
async function watchPaint(probe, start) {
  await probe.exit;
  const figures = {};
  for (const line of probe.stdout.split('\n')) {
    const [event, ns, ...rest] = line.trim().split(' ');
    if (event === 'mapped') {
      figures.mappedMs = msSince(start, ns);
      const [xid, x, y, width, height] = rest.map(Number);
      figures.window = { xid, x, y, width, height };
    } else if (event === 'text') {
      figures.firstTextMs = msSince(start, ns);
      figures.textPixels = Number(rest[0]);
    } else if (event === 'timeout') {
      figures.probeTimeout = ns;
    }
  }
  if (probe.status?.code === 2) figures.probeError = probe.stderr.trim();
  return figures;
}

// CPU and wake-ups of the tree over `seconds` of doing nothing.
async function idleFigures(program, seconds) {
  const start = process.hrtime.bigint();
  const cpuStart = cpuSecondsOf(program.pid);
  const threadsStart = threadActivityOf(program.pid);
  await sleep(seconds * 1000);
  const cpuEnd = cpuSecondsOf(program.pid);
  const threads = threadActivityBetween(threadsStart, threadActivityOf(program.pid));
  const elapsed = msSince(start) / 1000;
  return {
    seconds: elapsed,
    startCpuSeconds: cpuStart.seconds,
    cpuPercent: ((cpuEnd.seconds - cpuStart.seconds) / elapsed) * 100,
    cpuMsPerSecond: threads.cpuNs / 1e6 / elapsed,
    wakeupsPerSecond: threads.switches / elapsed,
    threads: threads.threads,
  };
}

async function hideWindow(desktop, xid) {
  await desktop.x('wmctrl', ['-i', '-c', String(xid)]);
  for (let i = 0; i < 50; ++i) {
    const info = await desktop.x('xwininfo', ['-id', String(xid)]);
    if (info.stdout.includes('IsUnMapped')) return;
    await sleep(100);
  }
  throw new Error('the window did not hide on a close request');
}

async function measure(desktop) {
  const result = { subject: subject.name };
  const start = process.hrtime.bigint();
  const program = new Child(subject.name, subject.command, subject.args, { env: desktop.env });
  try {
    const probeArgs = [String(program.pid), '--timeout', '30'];
    if (subject.textPixels) probeArgs.push('--text', String(subject.textPixels));
    const probe = new Child('paint-probe', job.probe, probeArgs, { env: desktop.env });
    // a program that dies at start never shows a window: stop waiting for one
    program.exit.then(() => probe.stop());
    Object.assign(result, await watchPaint(probe, start));

    await sleep(Math.max(0, job.settleSeconds * 1000 - msSince(start)));
    const ended = () => {
      const said = program.stderr.trim().split('\n').at(-1);
      return `${subject.name} ended (${JSON.stringify(program.status)})${said ? `: ${said}` : ''}`;
    };
    if (program.exited) throw new Error(`${ended()} before the memory reading`);
    result.memory = memoryOf(program.pid);
    result.otherWebKitProcesses = otherWebKitProcesses(program.pid);

    const idle = await idleFigures(program, job.idleSeconds);
    if (program.exited) throw new Error(`${ended()} while idle`);
    result.startupCpuSeconds = idle.startCpuSeconds;
    result.idleCpuPercent = idle.cpuPercent;
    result.idleCpuMsPerSecond = idle.cpuMsPerSecond;
    result.idleWakeupsPerSecond = idle.wakeupsPerSecond;
    result.idleSeconds = idle.seconds;
    result.threads = idle.threads;
    result.memoryAtEnd = memoryOf(program.pid);

    if (result.window && job.screenshot) {
      const { x, y, width, height } = result.window;
      const shot = await desktop.x('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`,
        '+repage', job.screenshot]);
      if (shot.ok) result.screenshot = job.screenshot;
    }
    if (subject.hide && result.window) {
      await hideWindow(desktop, result.window.xid);
      await sleep(2000);  // let the last frame and the page's own reaction pass
      const hidden = await idleFigures(program, job.idleSeconds);
      if (program.exited) throw new Error(`${ended()} while hidden`);
      result.hiddenCpuPercent = hidden.cpuPercent;
      result.hiddenCpuMsPerSecond = hidden.cpuMsPerSecond;
      result.hiddenWakeupsPerSecond = hidden.wakeupsPerSecond;
    }
    result.ok = true;
  } catch (error) {
    result.ok = false;
    result.error = error.message;
  } finally {
    await program.stop();
    result.stderrTail = program.stderr.slice(-2000);
  }
  return result;
}

let result;
try {
  const desktop = await startDesktop();
  try {
    result = await measure(desktop);
  } finally {
    await desktop.stop();
  }
} catch (error) {
  result = { subject: subject.name, ok: false, error: `test bed: ${error.message}` };
}
fs.writeFileSync(job.result, JSON.stringify(result, null, 2));
