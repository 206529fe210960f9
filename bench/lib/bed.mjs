// The desktop of one bench run, started inside the run's private D-Bus session: Xvfb on a
// free display, openbox, xcompmgr (real transparency). The caller provides the fresh HOME
// and XDG folders through the environment.
import { Child, run, waitFor, sleep } from './children.mjs';

export async function startDesktop() {
  const children = [];
  const stop = async () => {
    for (const child of children.reverse()) await child.stop();
  };
  try {
    const xvfb = new Child('Xvfb', 'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp', '-noreset'], { extraFds: 1 });
    children.push(xvfb);
    const env = { ...process.env, DISPLAY: `:${await xvfb.firstLine(3)}` };
    const x = (cmd, args) => run(cmd, args, { env });

    children.push(new Child('openbox', 'openbox', ['--sm-disable'], { env }));
    if (!await waitFor(async () => (await x('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'])).stdout.includes('window id'))) {
      throw new Error('openbox did not start managing the screen');
    }
    children.push(new Child('xcompmgr', 'xcompmgr', [], { env }));
    // xcompmgr names its selection window right after taking the compositing selection
    if (!await waitFor(async () => (await x('xdotool', ['search', '--name', '^xcompmgr$'])).stdout.trim())) {
      throw new Error('xcompmgr did not start compositing');
    }
    await sleep(100);
    // keep the pointer away from the window: hovering would fade in the clock's title bar
    await x('xdotool', ['mousemove', '1023', '767']);
    return { env, x, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
