// What the clock display shows beyond the two rows' texts, as the settings have it.
import { writable } from "svelte/store";
import type { WorkHours } from "./workHours";

export interface DisplayOptions {
  /** the working zone's offset from the local zone, and a day marker */
  difference: boolean;
  /** the working zone's hours, or null when the working-hours dot is off */
  workHours: WorkHours | null;
}

export const displayOptions = writable<DisplayOptions>({ difference: false, workHours: null });
