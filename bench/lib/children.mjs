// Starting and ending the processes of a bench run. Each child gets its own process group,
// so ending it also ends whatever it started.
import { spawn, execFile } from 'node:child_process';

import { groupMembers, processTree } from './proc.mjs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for promise, at most ms; true when the time ran out. The timer never outlives the
// wait, so a finished bench exits at once.
export async function timedOut(promise, ms) {
  let timer;
  const expired = new Promise((resolve) => {
    timer = setTimeout(() => resolve(true), ms);
  });
  try {
    return await Promise.race([promise.then(() => false), expired]);
  } finally {
    clearTimeout(timer);
  }
}

// Polls fn until it returns a truthy value or the timeout passes (then returns null).
export async function waitFor(fn, { timeout = 10000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await fn().catch(() => null);
    if (value) return value;
    if (Date.now() > deadline) return null;
    await sleep(interval);
  }
}

// Runs a short command to its end and gives its output; never throws.
export function run(cmd, args, { env = process.env, timeout = 15000 } = {}) {
  return new Promise((resolve) => {
    execFile(cmd, args, { env, timeout, encoding: 'utf8', maxBuffer: 16 << 20 },
      (error, stdout, stderr) => resolve({ ok: !error, stdout, stderr: stderr || String(error ?? '') }));
  });
}

const tailLimit = 8192;

export class Child {
  constructor(name, cmd, args, { env = process.env, extraFds = 0 } = {}) {
    this.name = name;
    this.process = spawn(cmd, args, {
      env, detached: true, stdio: ['ignore', 'pipe', 'pipe', ...Array(extraFds).fill('pipe')],
    });
    this.pid = this.process.pid;
    this.stdout = '';
    this.stderr = '';
    this.exited = false;
    this.exit = new Promise((resolve) => {
      this.process.on('exit', (code, signal) => resolve({ code, signal }));
      this.process.on('error', (error) => resolve({ code: null, signal: null, error: error.message }));
    }).then((status) => {
      this.exited = true;
      this.status = status;
      return status;
    });
    // keep only the end of a long output: the last words are what explain a failure
    const keep = (key) => (text) => {
      this[key] += text;
      if (this[key].length > 2 * tailLimit) this[key] = this[key].slice(-tailLimit);
    };
    this.process.stdout.setEncoding('utf8').on('data', keep('stdout'));
    this.process.stderr.setEncoding('utf8').on('data', keep('stderr'));
  }

  // First line written on one of the extra pipes (Xvfb -displayfd 3).
  firstLine(fd, timeout = 10000) {
    return new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error(`${this.name} wrote nothing on fd ${fd}`)), timeout);
      this.process.stdio[fd].setEncoding('utf8').on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) {
          clearTimeout(timer);
          resolve(text.slice(0, text.indexOf('\n')).trim());
        }
      });
      this.exit.then((status) => {
        clearTimeout(timer);
        reject(new Error(`${this.name} ended (${JSON.stringify(status)}): ${this.stderr}`));
      });
    });
  }

  // SIGTERM to the child, its descendants and what is left of its process group (a helper
  // may have left the group, or outlived the child), by PID; SIGKILL to whatever is left after
  // the grace time.
  async stop(grace = 2000) {
    const signalAll = (signal) => {
      const members = new Set(groupMembers(this.pid));
      if (!this.exited) for (const pid of processTree(this.pid)) members.add(pid);
      for (const pid of members) {
        try {
          process.kill(pid, signal);
        } catch {
          // ended meanwhile
        }
      }
    };
    if (this.pid === undefined) return;
    signalAll('SIGTERM');
    await timedOut(this.exit, grace);
    signalAll('SIGKILL');
    await timedOut(this.exit, 1000);
  }
}
