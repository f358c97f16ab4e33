// SPDX-License-Identifier: MIT
// The pages' view of the native bridge (window.glimra, injected before any page script).
// Commands reject with the native side's error text.

export function invoke(command, args) {
  return window.glimra.invoke(command, args);
}

export function listen(event, handler) {
  return window.glimra.listen(event, handler);
}

export function schemeUrl(path, scheme) {
  return window.glimra.schemeUrl(path, scheme);
}
