// The program's notification-area icon as Wine docks it in trayer (XEmbed), and its menu,
// driven with the real pointer.
import { waitUntil } from '../../lib/processes.mjs';
import { programIcon } from '../../lib/tray_hosts.mjs';
import { click, descendants, findImage, pointerTo, property, screenArea, windowInfo } from '../../lib/x11.mjs';

export const menuItems = ['Show/Hide', 'Always on Top', 'Quit'];

export class WineTray {
  // trayer: what startTrayer gave; mainXid: the program's main window, never taken for a menu.
  constructor(bed, trayer, mainXid) {
    this.bed = bed;
    this.trayer = trayer;
    this.mainXid = mainXid;
  }

  // The windows trayer holds for icons: Wine's, made by explorer.exe, and mapped. While an
  // icon is docked again a window on its way out may still be listed.
  async embeddedIcons() {
    const icons = [];
    for (const w of (await descendants(this.bed, this.trayer.xid)).reverse()) {
      if (w.width < 16 || !(await property(this.bed, w.id, 'WM_CLASS')).includes('"explorer.exe"')) continue;
      if ((await windowInfo(this.bed, w.id)).mapState === 'IsViewable') icons.push(w);
    }
    return icons;
  }

  async embeddedIcon() {
    return (await this.embeddedIcons())[0];
  }

  // The middle of the icon on the screen, once trayer holds it and it shows the clock.
  async iconOnScreen({ timeout = 30000 } = {}) {
    const image = await programIcon();
    const icon = await waitUntil(async () => {
      const held = await this.embeddedIcon();
      return held && findImage(await screenArea(this.bed, held), image) && held;
    }, { timeout, what: "the clock's image in trayer" });
    return { x: icon.x + Math.floor(icon.width / 2), y: icon.y + Math.floor(icon.height / 2) };
  }

  // The program's open popup menu (a mapped window of the program other than the main
  // window and bigger than Wine's 1 x 1 helpers), or null.
  async openMenu() {
    const { stdout } = await this.bed.run('xdotool', ['search', '--onlyvisible', '--class', '^tzolvan-clock\\.exe$'], { allowFailure: true });
    for (const id of stdout.split('\n').filter(Boolean).map(Number)) {
      if (id === this.mainXid) continue;
      const info = await windowInfo(this.bed, id);
      if (info.mapState === 'IsViewable' && info.height >= 3 * 12) return { ...info, id };
    }
    return null;
  }

  waitForMenu() {
    return waitUntil(() => this.openMenu(), { what: 'the tray menu to open' });
  }

  // Escape closes the menu. Wine gives the menu no keyboard focus of its own, and when it opened
  // on a press the pointer was held by the icon, so a click elsewhere may not reach it either.
  async dismissMenu() {
    const menu = await this.openMenu();
    if (menu) await this.bed.run('xdotool', ['windowfocus', '--sync', String(menu.id), 'key', 'Escape'], { allowFailure: true });
    await waitUntil(async () => !(await this.openMenu()), { what: 'the menu to close' });
  }

  async choose(label) {
    const icon = await this.iconOnScreen();
    await click(this.bed, icon.x, icon.y, { button: 3 });
    const menu = await this.waitForMenu();
    // Three rows of equal height inside a 3 px border.
    const row = (menu.height - 6) / menuItems.length;
    await click(this.bed, menu.x + Math.floor(menu.width / 2), menu.y + 3 + Math.floor(row * (menuItems.indexOf(label) + 0.5)));
    await pointerTo(this.bed, 900, 400);
  }
}
