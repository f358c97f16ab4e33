// SPDX-License-Identifier: MIT
// Copy text against the real program: a GTK window's client area taken by Shift+click, X on
// the overlay, the text read by Tesseract on the real clipboard and the copy told in a
// notification.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { Session, root, waitFor } from "./lib/session.mjs";
import { Glimra, notificationServer } from "./lib/glimra.mjs";

test("X reads the selection's text onto the clipboard and says how many lines it copied", async () => {
  const session = await new Session().start({ width: 1280, height: 720 });
  const notes = await notificationServer(session);
  const glimra = new Glimra(session).start();
  const x = (...a) => session.run("xdotool", a);
  try {
    const gtk = session.spawn(
      "/usr/bin/python3",
      [join(root, "tests/e2e/lib/windows.py"), "glimra-text-gtk", "200", "150", "420", "200"],
      { stdio: ["ignore", "pipe", "inherit"] },
    );
    gtk.stdout.setEncoding("utf8");
    let said = "";
    gtk.stdout.on("data", (d) => {
      said += d;
    });
    await waitFor("the GTK window", () => said.includes("ready"));
    const overlay = await glimra.overlayId();
    await x("mousemove", "400", "250");
    await glimra.captureWith("Print", overlay);
    await x("keydown", "shift");
    await x("click", "1");
    await x("keyup", "shift");
    await glimra.pressToHide("x", overlay);
    const [note] = await notes(1);
    assert.equal(note.summary, "Glimra");
    assert.equal(note.body, "Copied 3 lines of text");
    const text = await waitFor("the text on the clipboard", async () =>
      session.run("xclip", ["-selection", "clipboard", "-t", "UTF8_STRING", "-o"], { allowFail: true }),
    );
    // Paragraphs come apart with an empty line between them.
    assert.deepEqual(text.split("\n").filter(Boolean), [
      "A GTK window at a known place",
      "with a label and a button",
      "Press",
    ]);
    assert.equal(glimra.stderr, "");
  } finally {
    await glimra.stop();
    await session.stop();
  }
});
