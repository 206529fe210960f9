// One measured run of one subject, inside its own D-Bus session (dbus-run-session) with the
// fresh HOME and XDG folders the caller made. Reads a job file, writes a result file.
//
//   node one_run.mjs JOB.json
//
// Job: { subject: {name, command, args, textPixels}, settleSeconds, idleSeconds, probe,
//        screenshot, result }
import fs from 'node:fs';

import { startDesktop } from './bed.mjs';
import { Child, sleep } from './children.mjs';
import { cpuSecondsOf, memoryOf, otherWebKitProcesses } from './proc.mjs';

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

    const idleStart = process.hrtime.bigint();
    const cpuStart = cpuSecondsOf(program.pid);
    await sleep(job.idleSeconds * 1000);
    const cpuEnd = cpuSecondsOf(program.pid);
    const idleSeconds = msSince(idleStart) / 1000;
    if (program.exited) throw new Error(`${ended()} while idle`);
    result.startupCpuSeconds = cpuStart.seconds;
    result.idleCpuPercent = ((cpuEnd.seconds - cpuStart.seconds) / idleSeconds) * 100;
    result.idleSeconds = idleSeconds;
    result.memoryAtEnd = memoryOf(program.pid);

    if (result.window && job.screenshot) {
      const { x, y, width, height } = result.window;
      const shot = await desktop.x('import', ['-window', 'root', '-crop', `${width}x${height}+${x}+${y}`,
        '+repage', job.screenshot]);
      if (shot.ok) result.screenshot = job.screenshot;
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
