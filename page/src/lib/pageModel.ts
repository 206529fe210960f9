// The page's one model, made by main.ts when the page starts and handed down to the views: the
// clock with its rows, and the settings that drive them, wired to this document and its host.
import { createClockModel, type ClockModel } from "./clock";
import { pageDragPreview } from "./dragPreview";
import {
  disableAutostart,
  enableAutostart,
  isAutostartEnabled,
  mainWindow,
  onAlwaysOnTopChanged,
  onClockChanged,
} from "./host";
import { createSettings, type Settings } from "./settings.svelte";
import { pageStorage } from "./settingsStorage";
import { systemZones } from "./systemZones";

export interface PageModel {
  clock: ClockModel;
  settings: Settings;
}

export function createPageModel(document: Document): PageModel {
  const clock = createClockModel(systemZones, document);
  // The page cannot see a jump of the wall clock without waking to look; the host is told.
  onClockChanged(() => clock.clockChanged());
  const settings = createSettings({
    storage: pageStorage(),
    host: {
      isAutostartEnabled,
      enableAutostart,
      disableAutostart,
      windowHandle: mainWindow,
      onAlwaysOnTopChanged,
    },
    root: document.documentElement,
    clock,
    preview: pageDragPreview(document),
  });
  return { clock, settings };
}
