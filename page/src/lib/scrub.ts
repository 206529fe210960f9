// Looking ahead: the wheel and the arrow keys move the instant both rows show, in quarter hours
// (Page Up and Page Down in hours), up to a day either way. Half a minute without such input,
// Escape, Home or a click on the chip brings the rows back to now. The shift is never stored.
import type { Writable } from "svelte/store";

const MINUTE = 60 * 1000;
export const SCRUB_STEP = 15 * MINUTE;
export const SCRUB_PAGE = 60 * MINUTE;
/** As far as the rows go either way: a day shows every hour of both zones. */
export const SCRUB_LIMIT = 24 * 60 * MINUTE;
export const SCRUB_IDLE = 30 * 1000;
// Wheel movement per step: a mouse's notch is 40 px or more (one step, whatever its size); a
// touchpad's small deltas add up to a step every so far.
const WHEEL_STEP_PX = 30;
const WHEEL_PX_PER = [1, 40, 800]; // by deltaMode: pixels, lines, pages

const MINUS = "\u2212";

/** The shift moved by `delta`, held within a day either way. */
export function shiftedBy(shift: number, delta: number): number {
  return Math.max(-SCRUB_LIMIT, Math.min(SCRUB_LIMIT, shift + delta));
}

function hoursAndMinutes(shift: number): [number, number] {
  const minutes = Math.round(Math.abs(shift) / MINUTE);
  return [Math.floor(minutes / 60), minutes % 60];
}

/** The chip's text: "+2:15", "−0:45". */
export function shiftText(shift: number): string {
  const [h, m] = hoursAndMinutes(shift);
  return `${shift < 0 ? MINUS : "+"}${h}:${String(m).padStart(2, "0")}`;
}

/** What a screen reader says of the shift: "2 hours 15 minutes ahead", "now". */
export function shiftWords(shift: number): string {
  const [h, m] = hoursAndMinutes(shift);
  if (h === 0 && m === 0) return "now";
  const unit = (n: number, name: string) => (n ? `${n} ${name}${n === 1 ? "" : "s"}` : "");
  return `Showing ${[unit(h, "hour"), unit(m, "minute")].filter(Boolean).join(" ")} ${shift > 0 ? "ahead" : "behind"}`;
}

const KEY_STEPS: Record<string, number> = {
  ArrowUp: SCRUB_STEP,
  ArrowDown: -SCRUB_STEP,
  PageUp: SCRUB_PAGE,
  PageDown: -SCRUB_PAGE,
  Escape: 0,
  Home: 0,
};

export interface Scrub {
  /** A wheel event over the clock: away from the user goes forward. */
  wheel(event: WheelEvent): void;
  /** A key pressed on the focused clock; true when the key was the scrub's. */
  key(event: KeyboardEvent): boolean;
  /** Back to now. */
  reset(): void;
}

export function createScrub(shift: Writable<number>): Scrub {
  let current = 0;
  let wheelDistance = 0;
  let idle: ReturnType<typeof setTimeout> | undefined;

  function set(value: number): void {
    current = value;
    shift.set(value);
    clearTimeout(idle);
    if (value !== 0) idle = setTimeout(reset, SCRUB_IDLE);
  }

  function reset(): void {
    wheelDistance = 0;
    set(0);
  }

  return {
    wheel(event) {
      const px = -event.deltaY * (WHEEL_PX_PER[event.deltaMode] ?? 1);
      if (Math.sign(px) !== Math.sign(wheelDistance)) wheelDistance = 0;
      wheelDistance += px;
      if (Math.abs(wheelDistance) < WHEEL_STEP_PX) return;
      wheelDistance = 0;
      set(shiftedBy(current, Math.sign(px) * SCRUB_STEP));
    },
    key(event) {
      const step = KEY_STEPS[event.key];
      if (step === undefined || event.altKey || event.ctrlKey || event.metaKey) return false;
      set(step === 0 ? 0 : shiftedBy(current, step));
      return true;
    },
    reset,
  };
}
