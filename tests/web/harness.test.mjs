// The harness's own pixel reading, on small drawn screens: a button is found
// by its colour where the menu's sprites of the same colour drift beside it,
// and its centre holds while it is scaled about it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { findButton } from "./harness.mjs";

const YELLOW = [250, 200, 40], NAVY = [20, 30, 90], WHITE = [255, 255, 255], BLUE = [60, 130, 240];
const isYellow = (d, i) => d[i] > 220 && d[i + 1] > 170 && d[i + 1] < 230 && d[i + 2] < 110;

function screen(width, height) {
  const data = new Uint8Array(width * height * 4);
  const px = { width, height, data };
  fill(px, 0, 0, width, height, BLUE);
  return px;
}

function fill(px, x0, y0, x1, y1, [r, g, b]) {
  for (let y = Math.max(0, y0); y < Math.min(px.height, y1); y++) {
    for (let x = Math.max(0, x0); x < Math.min(px.width, x1); x++) {
      px.data.set([r, g, b, 255], (y * px.width + x) * 4);
    }
  }
}

// A yellow button with a navy outline, a pale highlight over its upper half
// and a white label, scaled by `s` about (100, 60); a yellow sprite behind it
// shows on its left, up to its outline, level with the button's widest rows.
function menu(s = 1) {
  const px = screen(220, 120);
  fill(px, 2, 70, 50, 82, YELLOW);
  const at = (dx, dy) => [Math.round(100 + s * dx), Math.round(60 + s * dy)];
  const box = (x0, y0, x1, y1, colour) => fill(px, ...at(x0, y0), ...at(x1, y1), colour);
  box(-64, -34, 64, 34, NAVY);
  box(-60, -30, 60, 30, YELLOW);
  box(-56, -26, 56, -4, [255, 240, 180]);
  box(-30, -2, 30, 12, WHITE);
  return px;
}

test("a button is its own patch of colour: a sprite beside it neither widens nor moves it", () => {
  const found = findButton(menu(), isYellow);
  assert.deepEqual(found, { width: 120, height: 60, x: 99.5, y: 59.5 });
});

test("the centre holds while the button pops in or pulses (scaled about its centre)", () => {
  for (const s of [0.6, 0.97, 1.045, 1.1]) {
    const found = findButton(menu(s), isYellow);
    assert.ok(Math.abs(found.x - 99.5) <= 1 && Math.abs(found.y - 59.5) <= 1, `scale ${s}: ${JSON.stringify(found)}`);
    assert.ok(Math.abs(found.width - 120 * s) <= 2, `scale ${s}: ${found.width} wide`);
  }
});

test("no pixel of the colour: no button", () => {
  assert.equal(findButton(screen(40, 30), isYellow), null);
});
