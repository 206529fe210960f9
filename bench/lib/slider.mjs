// What a drag of the background-opacity slider costs: the test build in an end-to-end bed,
// its settings panel open, the slider moved once per frame between its bounds for a while as a
// drag moves it (value, then an input event; a change event when it is let go), then left
// alone. Prints the web process's memory
// before, each few seconds during and after the drag, and the CPU the program's tree used.
//   node bench/lib/slider.mjs        (bench/slider builds first)
//   BENCH_DRAG=20 BENCH_AFTER=30     seconds of dragging and of quiet afterwards
//   BENCH_SLIDER=text                the text-opacity slider (50 -> 100) in place of the background's
//   BENCH_PROPERTY_ONLY=1            set only --bg-opacity on the root at every step, as the
//                                    settings applied it before a drag waited for its end
//   TZ_OUT_DIR=out                   the build tree with tzolvan-clock-automation
import { startBed } from '../../e2e/lib/bed.mjs';
import { openSettings, waitForClock, waitForSettingsApplied } from '../../e2e/lib/clock_page.mjs';
import { waitUntil } from '../../e2e/lib/processes.mjs';
import { startDriven } from '../../e2e/lib/program.mjs';
import { cpuSecondsOf, memoryOf, threadActivityOf } from './proc.mjs';
import { sleep } from './children.mjs';

const dragSeconds = Number(process.env.BENCH_DRAG || 20);
const afterSeconds = Number(process.env.BENCH_AFTER || 30);
const propertyOnly = process.env.BENCH_PROPERTY_ONLY === '1';
const slider = process.env.BENCH_SLIDER === 'text'
  ? { title: 'Text Opacity', min: 50 }
  : { title: 'Background Opacity', min: 20 };
const mib = (bytes) => (bytes / 1048576).toFixed(1);

function webProcessMemory(program) {
  const web = memoryOf(program.pid).processes.find((member) => member.role === 'web process');
  if (!web) throw new Error('no web process');
  return web;
}

// The threads that used the most CPU between two readings, named by their process's role.
function busiestThreads(before, after, seconds) {
  const roles = new Map(memoryOf(program.pid).processes.map((member) => [String(member.pid), member.role]));
  return [...after].map(([thread, end]) => {
    const start = before.get(thread)?.cpuNs ?? 0;
    const pid = thread.split('/')[0];
    return { process: roles.get(pid) ?? pid, name: end.name, share: (end.cpuNs - start) / 1e7 / seconds };
  }).sort((a, b) => b.share - a.share).slice(0, 8);
}

const bed = await startBed();
let program;
try {
  program = await startDriven(bed);
  await waitForClock(program);
  await waitForSettingsApplied(program);
  await openSettings(program);
  await sleep(5000);  // the panel's first paint and the storage's first write are done
  const samples = [];
  const sample = (phase, second) => {
    const memory = webProcessMemory(program);
    samples.push({ phase, second, rss: memory.rss, privateDirty: memory.privateDirty });
  };
  sample('before', 0);

  // One step a frame, 20 -> 100 -> 20 ..., as long as asked.
  await program.execute(`
    const [seconds, propertyOnly, title, min] = arguments;
    const slider = [...document.querySelectorAll('.settings-panel .setting')]
      .find((setting) => setting.querySelector('.label')?.textContent.startsWith(title))
      .querySelector('input[type=range]');
    const end = performance.now() + seconds * 1000;
    let value = min, step = 1;
    window.__dragDone = false;
    window.__dragSteps = 0;
    const move = () => {
      if (performance.now() >= end) {
        // let go
        if (!propertyOnly) slider.dispatchEvent(new Event('change', { bubbles: true }));
        window.__dragDone = true;
        return;
      }
      value += step;
      if (value === 100 || value === min) step = -step;
      if (propertyOnly) {
        document.documentElement.style.setProperty('--bg-opacity', String(value / 100));
      } else {
        slider.value = String(value);
        slider.dispatchEvent(new Event('input', { bubbles: true }));
      }
      window.__dragSteps += 1;
      requestAnimationFrame(move);
    };
    requestAnimationFrame(move);
  `, [dragSeconds, propertyOnly, slider.title, slider.min]);
  const cpuBefore = cpuSecondsOf(program.pid).seconds;
  const threadsBefore = threadActivityOf(program.pid);
  const started = Date.now();
  for (let second = 5; second < dragSeconds; second += 5) {
    await sleep(started + second * 1000 - Date.now());
    sample('during', second);
  }
  await waitUntil(() => program.execute('return window.__dragDone'), { timeout: (dragSeconds + 30) * 1000, interval: 200, what: 'the drag to end' });
  const dragWall = (Date.now() - started) / 1000;
  const cpuDrag = cpuSecondsOf(program.pid).seconds - cpuBefore;
  const busiest = busiestThreads(threadsBefore, threadActivityOf(program.pid), dragWall);
  const steps = await program.execute('return window.__dragSteps');
  sample('end of drag', Math.round(dragWall));
  const quietStart = Date.now();
  for (let second = 10; second <= afterSeconds; second += 10) {
    await sleep(quietStart + second * 1000 - Date.now());
    sample('after', second);
  }

  console.log(`\nSlider drag: ${propertyOnly ? '--bg-opacity alone' : `the ${slider.title} slider`}, ` +
    `${steps} steps in ${dragWall.toFixed(1)} s (${(steps / dragWall).toFixed(0)} a second)`);
  console.log(`CPU of the program's tree during the drag: ${(100 * cpuDrag / dragWall).toFixed(0)} % of a core\n`);
  console.log('| phase | s | web process RSS MiB | private dirty MiB | change PD MiB |');
  console.log('|---|---:|---:|---:|---:|');
  for (const s of samples) {
    console.log(`| ${s.phase} | ${s.second} | ${mib(s.rss)} | ${mib(s.privateDirty)} | ${mib(s.privateDirty - samples[0].privateDirty)} |`);
  }
  console.log('\nThe busiest threads during the drag (% of a core):');
  for (const { process, name, share } of busiest) console.log(`  ${share.toFixed(0).padStart(4)} %  ${process}: ${name}`);
} finally {
  await program?.stop();
  await bed.stop();
}
