// SPDX-License-Identifier: MIT
// The program's StatusNotifierItem as a tray host sees it, through a watcher of the test's own.
import { join } from "node:path";
import { root, waitFor } from "./session.mjs";

export async function gdbus(session, dest, path, method, ...args) {
  return session.run("gdbus", [
    "call",
    "--session",
    "--dest",
    dest,
    "--object-path",
    path,
    "--method",
    method,
    ...args,
  ]);
}

async function registeredItem(session) {
  const out = await gdbus(
    session,
    "org.kde.StatusNotifierWatcher",
    "/StatusNotifierWatcher",
    "org.freedesktop.DBus.Properties.Get",
    "org.kde.StatusNotifierWatcher",
    "RegisteredStatusNotifierItems",
  ).catch(() => "");
  const m = out.match(/'([^']+)'/);
  return m && m[1];
}

export async function nameHasOwner(session, name) {
  return (
    await gdbus(session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", name)
  ).includes("true");
}

// Starts the watcher; Glimra started afterwards registers its item with it.
export async function startWatcher(session) {
  session.spawn("/usr/bin/python3", [join(root, "tests/tray/sni_watcher.py")]);
  await waitFor("the watcher", () => nameHasOwner(session, "org.kde.StatusNotifierWatcher"));
}

// The registered item: its properties, its menu's entries and a click on one by its label.
export async function trayItem(session) {
  const item = await waitFor("the item to register", () => registeredItem(session));
  const slash = item.indexOf("/");
  const [service, path] = slash > 0 ? [item.slice(0, slash), item.slice(slash)] : [item, "/StatusNotifierItem"];
  const prop = (name) =>
    gdbus(session, service, path, "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name);
  const menuPath = (await prop("Menu")).match(/objectpath '([^']+)'/)[1];
  const menu = async () => {
    const layout = await gdbus(
      session,
      service,
      menuPath,
      "com.canonical.dbusmenu.GetLayout",
      "0",
      "int32 -1",
      "@as []",
    );
    return [...layout.matchAll(/\((\d+), \{([^}]*)\}, @av \[\]\)/g)].map(([, n, props]) => ({
      id: Number(n),
      label: (props.match(/'label': <'([^']*)'>/) || [])[1],
      separator: /'type': <'separator'>/.test(props),
      checked: (props.match(/'toggle-state': <(\d+)>/) || [])[1],
    }));
  };
  const click = async (label) => {
    const entry = (await menu()).find((e) => e.label === label);
    await gdbus(
      session,
      service,
      menuPath,
      "com.canonical.dbusmenu.Event",
      String(entry.id),
      "clicked",
      "<0>",
      "uint32 0",
    );
  };
  return { service, path, prop, menu, click };
}
