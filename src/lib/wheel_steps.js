// SPDX-License-Identifier: MIT
// Wheel events as steps: one per notch, or per as much smooth scrolling, whatever unit the
// device counts in. Positive steps are away from the user.

const NOTCH = 30; // CSS pixels of scrolling per step; a notch is 44 in WebKitGTK, 100 in Chromium
const LINE = 40; // pixels per line for wheels that count in lines

export function wheelSteps() {
  let travel = 0;
  const steps = (e) => {
    const dy = e.deltaMode === 0 ? e.deltaY : e.deltaMode === 1 ? e.deltaY * LINE : e.deltaY * innerHeight;
    if (Math.sign(dy) !== Math.sign(travel)) travel = 0;
    travel += dy;
    if (Math.abs(travel) < NOTCH) return 0;
    const step = travel < 0 ? 1 : -1;
    travel = 0;
    return step;
  };
  steps.reset = () => {
    travel = 0;
  };
  return steps;
}
