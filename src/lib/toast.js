// SPDX-License-Identifier: MIT
// One line of feedback at the bottom of a page; a new message replaces the old one
// and restarts its timer.

export function createToast(el) {
  let timer = 0;
  return function showToast(message, ms = 1600) {
    el.textContent = message;
    el.hidden = false;
    clearTimeout(timer);
    timer = setTimeout(() => {
      el.hidden = true;
    }, ms);
  };
}
