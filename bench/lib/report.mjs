// Turning runs into figures: min / median / max per subject, the printed table, the ratios
// against the targets, and the change since an earlier result file.

export function spread(values) {
  const sorted = values.filter((value) => Number.isFinite(value)).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const middle = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return { min: sorted[0], median, max: sorted[sorted.length - 1], runs: sorted.length };
}

const mib = (bytes) => bytes / (1024 * 1024);

// The measured figures: how to read each from a run, its unit, and how to print it.
export const runFigures = [
  { key: 'mappedMs', label: 'window mapped (ms from exec)', of: (run) => run.mappedMs, digits: 0 },
  { key: 'firstTextMs', label: 'first clock text (ms from exec)', of: (run) => run.firstTextMs, digits: 0 },
  { key: 'pssMiB', label: 'PSS after settle (MiB)', of: (run) => run.memory && mib(run.memory.pss), digits: 1 },
  { key: 'rssMiB', label: 'RSS after settle (MiB)', of: (run) => run.memory && mib(run.memory.rss), digits: 1 },
  { key: 'privateDirtyMiB', label: 'private dirty after settle (MiB)', of: (run) => run.memory && mib(run.memory.privateDirty), digits: 1 },
  { key: 'idleCpuPercent', label: 'idle CPU (% of one core)', of: (run) => run.idleCpuPercent, digits: 2 },
  { key: 'idleCpuMsPerSecond', label: 'idle CPU time, all threads (ms/s)', of: (run) => run.idleCpuMsPerSecond, digits: 2 },
  { key: 'idleWakeupsPerSecond', label: 'idle wake-ups, all threads (/s)', of: (run) => run.idleWakeupsPerSecond, digits: 1 },
  { key: 'hiddenCpuMsPerSecond', label: 'hidden: CPU time (ms/s)', of: (run) => run.hiddenCpuMsPerSecond, digits: 2 },
  { key: 'hiddenWakeupsPerSecond', label: 'hidden: wake-ups (/s)', of: (run) => run.hiddenWakeupsPerSecond, digits: 1 },
  { key: 'startupCpuSeconds', label: 'CPU until settle (s)', of: (run) => run.startupCpuSeconds, digits: 2 },
  { key: 'processes', label: 'processes in the tree', of: (run) => run.memory?.processes.length, digits: 0 },
];

export function summarize(runs) {
  const figures = {};
  for (const figure of runFigures) figures[figure.key] = spread(runs.map(figure.of));
  // memory by role (host, web process, network process ...): where the megabytes are
  const roles = new Set(runs.flatMap((run) => run.memory?.processes.map((process) => process.role) ?? []));
  figures.byRole = {};
  for (const role of roles) {
    const of = (key) => spread(runs.map((run) => run.memory?.processes
      .filter((process) => process.role === role).reduce((total, process) => total + mib(process[key]), 0)));
    figures.byRole[role] = { pssMiB: of('pss'), privateDirtyMiB: of('privateDirty') };
  }
  return figures;
}

// Medians of PSS and private dirty memory for each kind of process.
export function rolesTable(subjects) {
  const roles = [...new Set(subjects.flatMap((subject) => Object.keys(subject.figures?.byRole ?? {})))];
  const rows = [['by process, median MiB: PSS / private dirty', ...subjects.map((subject) => subject.title)]];
  for (const role of roles) {
    rows.push([role, ...subjects.map((subject) => {
      const figures = subject.figures?.byRole?.[role];
      return figures ? `${number(figures.pssMiB.median, 1)} / ${number(figures.privateDirtyMiB.median, 1)}` : '-';
    })]);
  }
  return table(rows);
}

const number = (value, digits) => value.toLocaleString('en-US',
  { minimumFractionDigits: digits, maximumFractionDigits: digits });

function spreadCell(figure, digits) {
  if (!figure) return '-';
  if (figure.runs === 1) return number(figure.median, digits);
  return `${number(figure.min, digits)} / ${number(figure.median, digits)} / ${number(figure.max, digits)}`;
}

function table(rows) {
  const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => row[column].length)));
  return rows.map((row) => row.map((cell, column) =>
    (column === 0 ? cell.padEnd(widths[column]) : cell.padStart(widths[column]))).join('   ')).join('\n');
}

// subjects: [{name, title, figures, bundle, executable}]
export function figuresTable(subjects) {
  const rows = [['', ...subjects.map((subject) => subject.title)]];
  for (const figure of runFigures) {
    rows.push([figure.label, ...subjects.map((subject) => spreadCell(subject.figures?.[figure.key], figure.digits))]);
  }
  const bytes = (value) => (value === undefined || value === null ? '-' : number(value, 0));
  rows.push(['page bundle, files (bytes)', ...subjects.map((subject) => bytes(subject.bundle?.raw))]);
  rows.push(['page bundle, Brotli (bytes)', ...subjects.map((subject) => bytes(subject.bundle?.brotli))]);
  rows.push(['executable (bytes)', ...subjects.map((subject) => bytes(subject.executable?.bytes))]);
  rows.push(['executable, stripped (bytes)', ...subjects.map((subject) => bytes(subject.executable?.strippedBytes))]);
  return table(rows);
}

// Program against the references and the size budgets, on medians. Reported, never enforced.
export function ratios(bySubject) {
  const median = (name, key) => bySubject[name]?.figures?.[key]?.median;
  const quotient = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? a / b : null);
  const program = bySubject.program;
  return [
    { what: 'program idle CPU / naive idle CPU', value: quotient(median('program', 'idleCpuPercent'), median('naive', 'idleCpuPercent')), target: 0.25 },
    { what: 'program PSS / floor PSS', value: quotient(median('program', 'pssMiB'), median('empty', 'pssMiB')), target: 1.1 },
    { what: 'program first text / naive first text', value: quotient(median('program', 'firstTextMs'), median('naive', 'firstTextMs')), target: 1.2 },
    { what: 'bundle files / 70,000 bytes', value: quotient(program?.bundle?.raw, 70000), target: 1 },
    { what: 'bundle Brotli / 25,000 bytes', value: quotient(program?.bundle?.brotli, 25000), target: 1 },
  ];
}

export function ratiosTable(list) {
  const rows = [['ratio (medians)', 'value', 'target', '']];
  for (const ratio of list) {
    const known = ratio.value !== null;
    rows.push([ratio.what, known ? number(ratio.value, 2) : '-', `<= ${number(ratio.target, 2)}`,
      known ? (ratio.value <= ratio.target ? 'meets' : 'misses') : 'not measured']);
  }
  return table(rows);
}

// Medians of an earlier result file beside this run's, for every figure both have.
export function comparisonTable(previous, current) {
  const rows = [['median: earlier -> now', ...current.subjects.map((subject) => subject.title)]];
  const earlier = Object.fromEntries((previous.subjects ?? []).map((subject) => [subject.name, subject]));
  for (const figure of runFigures) {
    rows.push([figure.label, ...current.subjects.map((subject) => {
      const before = earlier[subject.name]?.figures?.[figure.key]?.median;
      const now = subject.figures?.[figure.key]?.median;
      if (!Number.isFinite(before) || !Number.isFinite(now)) return '-';
      const change = before ? ` (${now >= before ? '+' : ''}${number(((now - before) / before) * 100, 0)} %)` : '';
      return `${number(before, figure.digits)} -> ${number(now, figure.digits)}${change}`;
    })]);
  }
  return table(rows);
}
