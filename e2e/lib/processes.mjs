// Child processes of the bed: each in its own process group, so that ending it also ends
// whatever it started (WebKit's helper processes, the program started by the driver).
import { spawn, execFile } from 'node:child_process';
import fs from 'node:fs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls fn until it returns a truthy value; the deadline only bounds a wait that failed.
export async function waitUntil(fn, { timeout = 10000, interval = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      const detail = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out waiting for ${what} (last: ${detail})`);
    }
    await sleep(interval);
  }
}

// Runs a short command to its end; rejects on a non-zero status unless allowFailure.
export function run(cmd, args, { env, timeout = 15000, allowFailure = false, encoding = 'utf8' } = {}) {
  return new Promise((resolve, reject) => {
    execFile(cmd, args, { env, timeout, encoding, maxBuffer: 64 * 1024 * 1024 }, (error, stdout, stderr) => {
      const status = error ? (typeof error.code === 'number' ? error.code : -1) : 0;
      if (error && !allowFailure) {
        reject(new Error(`${cmd} ${args.join(' ')} failed (${error.code ?? error.signal}): ${stderr}`));
      } else {
        resolve({ status, stdout, stderr });
      }
    });
  });
}

// Live (not zombie) processes whose process group is pgid, read from /proc.
export function groupMembers(pgid) {
  const members = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;  // ended meanwhile
    }
    // comm may hold blanks and parentheses: the fields after the last ')' are fixed
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const [state, , pgrp] = fields;
    if (Number(pgrp) === pgid && state !== 'Z' && state !== 'X') members.push(Number(entry));
  }
  return members;
}

export function childrenOf(pid) {
  const children = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid && fields[0] !== 'Z') children.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return children;
}

export function isAlive(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const state = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[0];
    return state !== 'Z' && state !== 'X';
  } catch {
    return false;
  }
}

function signalGroup(pgid, signal) {
  try {
    process.kill(-pgid, signal);
  } catch {
    // the group is gone already
  }
}

// A started process: its output is kept, its end can be awaited.
export class Child {
  constructor(name, child) {
    this.name = name;
    this.process = child;
    this.pid = child.pid;
    this.stdout = '';
    this.stderr = '';
    this.exit = new Promise((resolve) => {
      child.on('exit', (code, signal) => resolve({ code, signal }));
      child.on('error', (error) => resolve({ code: null, signal: null, error }));
    });
    this.exited = false;
    this.exit.then((status) => {
      this.exited = true;
      this.status = status;
    });
    child.stdout?.setEncoding('utf8').on('data', (text) => (this.stdout += text));
    child.stderr?.setEncoding('utf8').on('data', (text) => (this.stderr += text));
  }

  // Ends the whole group: SIGTERM, then SIGKILL for whatever is left after grace ms.
  async stop(grace = 2000) {
    const pgid = this.pid;
    if (pgid === undefined) return;
    signalGroup(pgid, 'SIGTERM');
    const deadline = Date.now() + grace;
    while (groupMembers(pgid).length > 0 && Date.now() < deadline) await sleep(25);
    if (groupMembers(pgid).length > 0) signalGroup(pgid, 'SIGKILL');
    await waitUntil(() => groupMembers(pgid).length === 0, { timeout: 5000, what: `${this.name} to end` });
    await Promise.race([this.exit, sleep(1000)]);
  }

  killNow() {
    if (this.pid !== undefined) signalGroup(this.pid, 'SIGKILL');
  }
}

// Starts cmd in a new process group. extraFds: how many pipes beyond stdio (fd 3, 4 ...).
export function startChild(name, cmd, args, { env, cwd, extraFds = 0, stdin = 'ignore' } = {}) {
  const stdio = [stdin, 'pipe', 'pipe', ...Array(extraFds).fill('pipe')];
  const child = spawn(cmd, args, { env, cwd, stdio, detached: true });
  return new Child(name, child);
}

// Reads the first line a child writes to one of its pipes (Xvfb -displayfd, dbus --print-address).
export function firstLine(child, fd, timeout = 10000) {
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`${child.name} wrote nothing on fd ${fd}: ${child.stderr}`)), timeout);
    const stream = child.process.stdio[fd];
    stream.setEncoding('utf8');
    stream.on('data', (chunk) => {
      text += chunk;
      const end = text.indexOf('\n');
      if (end >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, end).trim());
      }
    });
    child.exit.then((status) => {
      clearTimeout(timer);
      reject(new Error(`${child.name} ended (${JSON.stringify(status)}): ${child.stderr}`));
    });
  });
}
