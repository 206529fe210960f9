// A stand-in default web browser for the bed: GIO hands http(s) links to it, and it only
// appends each URL it gets to a file, so a test can see which links reached "the browser".
import fs from 'node:fs';
import path from 'node:path';

const desktopId = 'tz-standin-browser.desktop';

export function installStandinBrowser(bed) {
  const log = path.join(bed.root, 'opened-urls.txt');
  const script = path.join(bed.root, 'standin-browser.sh');
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });

  const applications = path.join(bed.dirs.data, 'applications');
  fs.mkdirSync(applications, { recursive: true });
  fs.writeFileSync(path.join(applications, desktopId), [
    '[Desktop Entry]',
    'Type=Application',
    'Name=Stand-in Browser',
    `Exec=${script} %u`,
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;',
    'NoDisplay=true',
    '',
  ].join('\n'));
  fs.writeFileSync(path.join(bed.dirs.config, 'mimeapps.list'), [
    '[Default Applications]',
    `x-scheme-handler/http=${desktopId}`,
    `x-scheme-handler/https=${desktopId}`,
    '',
  ].join('\n'));

  return {
    // URLs opened so far, oldest first
    opened() {
      try {
        return fs.readFileSync(log, 'utf8').split('\n').filter(Boolean);
      } catch {
        return [];
      }
    },
  };
}
