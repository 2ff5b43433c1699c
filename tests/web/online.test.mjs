// An online match started from the game's own screens in the browser: the
// page is served under a name of its own ("zibble.test", mapped to 127.0.0.1
// inside Chromium) by a front that hands "/ws" to the real room server, as
// the deployment does, so the client finds the room server at its page's
// host. PARTY ROOM, then CREATE ROOM, by clicks on buttons found by their
// colours; the room server makes the room and the arena fills the screen.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { ROOT, launchBrowser, recordConsole, screenshotPixels, serveFolder, startRoomServer, waitForLine } from "./harness.mjs";

const PAGE = process.env.ZIBBLE_WEB_PAGE || path.join(ROOT, "build/web");
const HOST = "zibble.test";

// The update server and the player API (outside the program), on the page's origin.
function outside(req, res) {
  const url = new URL(req.url, "http://127.0.0.1");
  const json = (body) => {
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(body);
    return true;
  };
  if (url.pathname === "/config/remote.json") return json('{"version": 1, "tuning": {}}');
  if (url.pathname === "/api/v1/players" && req.method === "POST") {
    return json('{"player_id": "web-guest", "token": "guest-token-1"}');
  }
  if (url.pathname.startsWith("/api/v1/")) return json("{}");
  return false;
}

let server;
let site;
let browser;

before(async () => {
  assert.ok(existsSync(path.join(PAGE, "index.html")), `no page in ${PAGE} (make web builds it)`);
  server = await startRoomServer();
  site = await serveFolder(PAGE, outside, server.port);
  browser = await launchBrowser([`--host-resolver-rules=MAP ${HOST} 127.0.0.1`]);
});

after(async () => {
  await browser?.close();
  await site?.close();
  await server?.stop();
});

// The middle of the widest row of pixels passing `test`: a wide button.
function widest(px, test) {
  let best = { count: 0, y: 0, x0: 0, x1: 0 };
  for (let y = 0; y < px.height; y++) {
    let count = 0, x0 = -1, x1 = -1;
    for (let x = 0; x < px.width; x++) {
      const i = (y * px.width + x) * 4;
      if (test(px.data[i], px.data[i + 1], px.data[i + 2])) {
        count++;
        if (x0 < 0) x0 = x;
        x1 = x;
      }
    }
    if (count > best.count) best = { count, y, x0, x1 };
  }
  return { width: best.count, x: (best.x0 + best.x1) / 2, y: best.y };
}

const purple = (r, g, b) => r >= 130 && r <= 200 && g >= 60 && g <= 140 && b >= 200;
const green = (r, g, b) => r <= 130 && g >= 170 && b <= 160;
const floor = (r, g, b) => r >= 170 && r <= 220 && g >= 195 && g <= 240 && b >= 230;

async function clickWidest(page, test, what) {
  const px = await screenshotPixels(page);
  const at = widest(px, test);
  assert.ok(at.width > 150, `no ${what} button on screen (widest row ${at.width} px)`);
  await page.mouse.click(at.x, at.y);
}

test("PARTY ROOM, then CREATE ROOM: an online room on the room server, played in the browser", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const log = recordConsole(page);
  await page.goto(`http://${HOST}:${site.port}/index.html`);
  await waitForLine(log, /^\[updater\] boot check/, 20000);
  await page.waitForTimeout(1500);
  await clickWidest(page, purple, "PARTY ROOM");
  await page.waitForTimeout(1000);
  await clickWidest(page, green, "CREATE ROOM");

  const until = Date.now() + 10000;
  while (!/\[room [A-Z0-9]{4}\] created/.test(server.output.join("")) && Date.now() < until) {
    await page.waitForTimeout(100);
  }
  assert.match(server.output.join(""), /\[room [A-Z0-9]{4}\] created/);
  await page.waitForTimeout(2000);
  if (process.env.ZIBBLE_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.ZIBBLE_WEB_SHOTS, "online.png") });
  const px = await screenshotPixels(page);
  let n = 0;
  for (let i = 0; i < px.data.length; i += 4) if (floor(px.data[i], px.data[i + 1], px.data[i + 2])) n++;
  assert.ok(n / (px.data.length / 4) > 0.4, "the arena's floor fills the screen");
  assert.ok(!/disconnect|kick/i.test(server.output.join("")), server.output.join(""));
  assert.deepEqual(log.errors, []);
  await context.close();
});
