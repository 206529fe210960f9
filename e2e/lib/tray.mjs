// The scripted StatusNotifier host (e2e/tray/watcher.py) on the bed's bus: it owns the
// watcher name, records the items that register, and calls them when told, one command a
// line on its stdin, one JSON answer a line on its stdout.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { waitUntil } from './processes.mjs';

const watcherScript = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'tray', 'watcher.py');
// python3-dbus lives with the system's interpreter, which may not be the first on PATH
const python = '/usr/bin/python3';

export class TrayWatcher {
  constructor(child) {
    this.child = child;
    this.taken = new Set();  // indexes of the messages already handed out
  }

  static async start(bed) {
    const watcher = new TrayWatcher(bed.spawn('watcher', python, [watcherScript], { stdin: 'pipe' }));
    await watcher.nextMessage((message) => message.event === 'ready', 'the watcher to own its name');
    return watcher;
  }

  messages() {
    return this.child.stdout.split('\n').filter((line) => line.trim() !== '').map((line) => JSON.parse(line));
  }

  // The oldest message not handed out yet that matches; the others stay for later.
  async nextMessage(matches, what, timeout = 15000) {
    return waitUntil(() => {
      const all = this.messages();
      for (let i = 0; i < all.length; i++) {
        if (!this.taken.has(i) && matches(all[i])) {
          this.taken.add(i);
          return all[i];
        }
      }
      if (this.child.exited) throw new Error(`the watcher ended: ${this.child.stderr}`);
      return null;
    }, { timeout, what: `${what} (watcher stderr: ${this.child.stderr.slice(-500)})` });
  }

  // Sends a command ("props", "activate", "click Show/Hide" ...) and returns its result.
  // endsItem: the item's process ends on it ("click Quit"), so the call gets no reply.
  async command(line, { endsItem = false } = {}) {
    const name = line.split(/\s+/)[0];
    this.child.process.stdin.write(`${line}\n`);
    const answer = await this.nextMessage((message) => message.cmd === name, `an answer to "${line}"`);
    if (endsItem && !answer.ok && answer.error_name === 'org.freedesktop.DBus.Error.NoReply') return null;
    if (!answer.ok) throw new Error(`${line}: ${answer.error_name ?? ''} ${answer.error}`);
    return answer.result;
  }

  // Waits for the next item to register.
  async registered() {
    return this.nextMessage((message) => message.event === 'registered', 'a tray item to register');
  }
}
