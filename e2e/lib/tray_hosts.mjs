// Real notification areas for the bed: xfce4-panel holding only its systray plugin (a
// StatusNotifier host with its own watcher, which embeds XEmbed icons as well), and trayer,
// a classic XEmbed tray that knows nothing of StatusNotifier.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { run, waitUntil } from './processes.mjs';
import { windowInfo } from './x11.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const iconFile = path.join(here, '..', '..', 'host', 'icons', '16x16.png');
const xfconfd = '/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd';
export const watcherName = 'org.kde.StatusNotifierWatcher';

// One panel along the bottom edge, as wide as the screen, holding only the systray plugin.
const panelConfig = `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=512;y=750"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
`;

function busCall(bed, destination, objectPath, method, ...args) {
  return bed.run('dbus-send', ['--session', '--print-reply', `--dest=${destination}`, objectPath, method, ...args],
    { allowFailure: true });
}

// The names owned on the bed's bus.
export async function busNames(bed) {
  const { stdout } = await busCall(bed, 'org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.ListNames');
  return [...stdout.matchAll(/string "([^"]*)"/g)].map((match) => match[1]);
}

// The items the bus's StatusNotifierWatcher holds ("<bus name>/<object path>").
export async function registeredItems(bed) {
  const { status, stdout, stderr } = await busCall(bed, watcherName, '/StatusNotifierWatcher',
    'org.freedesktop.DBus.Properties.Get', `string:${watcherName}`, 'string:RegisteredStatusNotifierItems');
  if (status !== 0) throw new Error(`the watcher did not answer: ${stderr}`);
  return [...stdout.matchAll(/string "([^"]*)"/g)].map((match) => match[1]);
}

async function visibleWindowOfClass(bed, className, what) {
  return waitUntil(async () => {
    const { stdout } = await bed.run('xdotool', ['search', '--onlyvisible', '--class', `^${className}$`], { allowFailure: true });
    return stdout.split('\n').filter(Boolean).map(Number)[0];
  }, { what });
}

// xfce4-panel at the bottom of the screen; area is the panel's window on the screen.
export async function startXfcePanel(bed) {
  const channels = path.join(bed.dirs.config, 'xfce4', 'xfconf', 'xfce-perchannel-xml');
  fs.mkdirSync(channels, { recursive: true });
  fs.writeFileSync(path.join(channels, 'xfce4-panel.xml'), panelConfig);
  // the bed's bus starts nothing on demand: the settings daemon the panel reads comes first
  const settings = bed.spawn('xfconfd', xfconfd, []);
  await waitUntil(async () => (await busNames(bed)).includes('org.xfce.Xfconf'), { what: 'xfconfd on the bus' });
  const child = bed.spawn('xfce4-panel', 'xfce4-panel', ['--disable-wm-check']);
  await waitUntil(async () => (await busNames(bed)).includes(watcherName),
    { timeout: 15000, what: `the panel's systray to own ${watcherName} (panel stderr: ${child.stderr})` });
  const xid = await visibleWindowOfClass(bed, 'xfce4-panel', 'the panel to show');
  return { child, settings, xid, area: await windowInfo(bed, xid) };
}

// trayer along the bottom edge, as wide as its icons ask for, or `width` pixels wide.
export async function startTrayer(bed, { width } = {}) {
  const widthArgs = width ? ['--widthtype', 'pixel', '--width', String(width)] : ['--widthtype', 'request'];
  const child = bed.spawn('trayer', 'trayer', ['--edge', 'bottom', '--align', 'left', ...widthArgs,
    '--height', '24', '--transparent', 'false', '--SetDockType', 'true', '--SetPartialStrut', 'true']);
  const xid = await visibleWindowOfClass(bed, 'trayer', 'trayer to show');
  return { child, xid };
}

// The program's 16 x 16 icon as the drawing source has it: rgba holds 4 bytes a pixel.
export async function programIcon() {
  const { stdout } = await run('convert', [iconFile, '-depth', '8', 'rgba:-'], { encoding: 'buffer' });
  if (stdout.length !== 16 * 16 * 4) throw new Error(`${iconFile} is not 16 x 16`);
  return { width: 16, height: 16, rgba: stdout };
}
