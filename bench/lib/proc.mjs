// Reading a process tree from /proc: who descends from a PID, what memory it holds, how much
// CPU it has used.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

// /proc reports CPU times in clock ticks (USER_HZ)
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// The fields of /proc/PID/stat after the command name (which may hold blanks and parentheses).
function statFields(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return { comm: text.slice(text.indexOf('(') + 1, text.lastIndexOf(')')),
      fields: text.slice(text.lastIndexOf(')') + 2).split(' ') };
  } catch {
    return null;  // ended meanwhile
  }
}

function allPids() {
  return fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number);
}

// pid and all its descendants, zombies included (their CPU time is still readable)
export function processTree(pid) {
  const parentOf = new Map();
  for (const candidate of allPids()) {
    const stat = statFields(candidate);
    if (stat) parentOf.set(candidate, Number(stat.fields[1]));
  }
  if (!parentOf.has(pid)) return [];
  const tree = [pid];
  for (let i = 0; i < tree.length; ++i) {
    for (const [child, parent] of parentOf) if (parent === tree[i]) tree.push(child);
  }
  return tree;
}

// Live members of the process group pgid.
export function groupMembers(pgid) {
  return allPids().filter((pid) => {
    const stat = statFields(pid);
    return stat && Number(stat.fields[2]) === pgid && stat.fields[0] !== 'Z';
  });
}

function smapsRollup(pid) {
  let text;
  try {
    text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  } catch {
    return null;
  }
  const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
  return {
    rss: kb('Rss') * 1024,
    pss: kb('Pss') * 1024,
    uss: (kb('Private_Clean') + kb('Private_Dirty')) * 1024,
    // heap, JIT code, buffers: unlike clean pages, never shared with unrelated processes
    privateDirty: kb('Private_Dirty') * 1024,
  };
}

function roleOf(member, root, comm) {
  if (member === root) return 'host';
  if (comm.startsWith('WebKitWebProces')) return 'web process';
  if (comm.startsWith('WebKitNetworkPr')) return 'network process';
  if (comm.startsWith('WebKitGPUProces')) return 'GPU process';
  return comm;
}

// PSS, RSS, USS and private dirty memory of every live process of the tree, and their sums.
export function memoryOf(pid) {
  const processes = [];
  for (const member of processTree(pid)) {
    const stat = statFields(member);
    const memory = smapsRollup(member);
    if (!stat || !memory || stat.fields[0] === 'Z') continue;
    processes.push({ pid: member, name: stat.comm, role: roleOf(member, pid, stat.comm), ...memory });
  }
  const sum = (key) => processes.reduce((total, process) => total + process[key], 0);
  return { rss: sum('rss'), pss: sum('pss'), uss: sum('uss'), privateDirty: sum('privateDirty'), processes };
}

// CPU seconds used so far by the tree: each member's own user and system time plus that of
// its children that have ended and been reaped, so helpers that come and go are counted too.
export function cpuSecondsOf(pid) {
  let ticks = 0;
  const members = processTree(pid);
  for (const member of members) {
    const stat = statFields(member);
    if (!stat) continue;
    // utime, stime, cutime, cstime are fields 14-17 of stat; fields[] starts at field 3
    ticks += stat.fields.slice(11, 15).reduce((total, value) => total + Number(value), 0);
  }
  return { seconds: ticks / ticksPerSecond, processes: members.length };
}

// WebKit processes outside the tree of pid: they share library pages with it (lowering its
// PSS) and compete for the CPU.
export function otherWebKitProcesses(pid) {
  const ours = new Set(processTree(pid));
  let count = 0;
  for (const member of allPids()) {
    if (ours.has(member)) continue;
    const stat = statFields(member);
    if (stat && stat.fields[0] !== 'Z' && /^WebKit(WebProces|NetworkPr|GPUProcess)/.test(stat.comm)) count += 1;
  }
  return count;
}

// Time on the CPU (ns, each thread's schedstat: exact, where utime and stime count 10 ms ticks)
// and context switches (voluntary and involuntary: how often a thread woke up, which is what a
// frame costs a laptop's battery) of every thread of the tree, by "pid/tid".
export function threadActivityOf(pid) {
  const threads = new Map();
  for (const member of processTree(pid)) {
    let tids;
    try {
      tids = fs.readdirSync(`/proc/${member}/task`);
    } catch {
      continue;  // ended meanwhile
    }
    for (const tid of tids) {
      try {
        const schedstat = fs.readFileSync(`/proc/${member}/task/${tid}/schedstat`, 'utf8');
        const status = fs.readFileSync(`/proc/${member}/task/${tid}/status`, 'utf8');
        const count = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)?.[1] ?? 0);
        threads.set(`${member}/${tid}`, {
          name: /^Name:\s+(.*)$/m.exec(status)?.[1] ?? '',
          cpuNs: Number(schedstat.split(' ')[0]),
          switches: count('voluntary_ctxt_switches') + count('nonvoluntary_ctxt_switches'),
        });
      } catch {
        // ended meanwhile
      }
    }
  }
  return threads;
}

// What the threads did between two readings: a thread that began meanwhile counts from zero;
// one that ended meanwhile takes its counts with it.
export function threadActivityBetween(before, after) {
  let cpuNs = 0;
  let switches = 0;
  for (const [thread, end] of after) {
    const start = before.get(thread) ?? { cpuNs: 0, switches: 0 };
    cpuNs += end.cpuNs - start.cpuNs;
    switches += end.switches - start.switches;
  }
  return { cpuNs, switches, threads: after.size };
}
