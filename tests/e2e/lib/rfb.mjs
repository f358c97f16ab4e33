// SPDX-License-Identifier: MIT
// A remote-framebuffer client for wayvnc: its pointer and keyboard events reach the compositor
// through the wlroots virtual-pointer and virtual-keyboard protocols, as a real device's would.
// No frames are asked for; only the handshake and input messages are spoken.
import { connect } from "node:net";

export const keysym = {
  Return: 0xff0d,
  Escape: 0xff1b,
  Print: 0xff61,
  Control_L: 0xffe3,
  Shift_L: 0xffe1,
  Alt_L: 0xffe9,
  s: 0x73,
  a: 0x61,
  c: 0x63,
};

export class Rfb {
  static open(path) {
    return new Promise((resolve, reject) => {
      const socket = connect(path);
      let buffer = Buffer.alloc(0);
      let step = "version";
      const fail = (why) => {
        socket.destroy();
        reject(new Error(`vnc ${path}: ${why}`));
      };
      socket.on("error", (e) => fail(e.message));
      socket.on("data", (chunk) => {
        buffer = Buffer.concat([buffer, chunk]);
        if (step === "version" && buffer.length >= 12) {
          buffer = buffer.subarray(12);
          socket.write("RFB 003.008\n");
          step = "security";
        }
        if (step === "security" && buffer.length >= 1 && buffer.length >= 1 + buffer[0]) {
          const types = [...buffer.subarray(1, 1 + buffer[0])];
          buffer = buffer.subarray(1 + types.length);
          if (!types.includes(1)) return fail(`no unauthenticated access (${types})`);
          socket.write(Buffer.from([1]));
          step = "result";
        }
        if (step === "result" && buffer.length >= 4) {
          if (buffer.readUInt32BE(0) !== 0) return fail("refused");
          buffer = buffer.subarray(4);
          socket.write(Buffer.from([1])); // shared
          step = "init";
        }
        if (step === "init" && buffer.length >= 24 && buffer.length >= 24 + buffer.readUInt32BE(20)) {
          const rfb = new Rfb(socket, buffer.readUInt16BE(0), buffer.readUInt16BE(2));
          step = "ready";
          socket.removeAllListeners("data");
          resolve(rfb);
        }
      });
    });
  }

  constructor(socket, width, height) {
    this.socket = socket;
    this.width = width;
    this.height = height;
    this.buttons = 0;
  }

  // The point is in the output's own pixels.
  pointer(x, y, buttons = this.buttons) {
    this.buttons = buttons;
    const m = Buffer.alloc(6);
    m.writeUInt8(5, 0);
    m.writeUInt8(buttons, 1);
    m.writeUInt16BE(x, 2);
    m.writeUInt16BE(y, 4);
    return this.send(m);
  }

  key(sym, down) {
    const m = Buffer.alloc(8);
    m.writeUInt8(4, 0);
    m.writeUInt8(down ? 1 : 0, 1);
    m.writeUInt32BE(sym, 4);
    return this.send(m);
  }

  // Modifiers held around one key, e.g. press('s', ['Control_L']).
  async press(name, modifiers = []) {
    for (const m of modifiers) await this.key(keysym[m], true);
    await this.key(keysym[name] ?? name.charCodeAt(0), true);
    await this.key(keysym[name] ?? name.charCodeAt(0), false);
    for (const m of modifiers.reverse()) await this.key(keysym[m], false);
  }

  // A click at the point; `buttons` is the button's mask (1 left, 4 right).
  async click(x, y, buttons = 1) {
    await this.pointer(x, y, 0);
    await this.pointer(x, y, buttons);
    await this.pointer(x, y, 0);
  }

  // Button 1 held from one point to the other, through a point between.
  async drag(x0, y0, x1, y1) {
    await this.pointer(x0, y0, 0);
    await this.pointer(x0, y0, 1);
    await this.pointer(Math.round((x0 + x1) / 2), Math.round((y0 + y1) / 2), 1);
    await this.pointer(x1, y1, 1);
    await this.pointer(x1, y1, 0);
  }

  send(bytes) {
    return new Promise((resolve, reject) => this.socket.write(bytes, (e) => (e ? reject(e) : resolve())));
  }

  close() {
    this.socket.destroy();
  }
}
