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
import { ROOT, clickButton, launchBrowser, recordConsole, serveFolder, startRoomServer, waitForLine, waitForPixels } from "./harness.mjs";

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

const purple = (d, i) => d[i] >= 130 && d[i] <= 200 && d[i + 1] >= 60 && d[i + 1] <= 140 && d[i + 2] >= 200;
const green = (d, i) => d[i] <= 130 && d[i + 1] >= 170 && d[i + 2] <= 160;
const floor = (d, i) => d[i] >= 170 && d[i] <= 220 && d[i + 1] >= 195 && d[i + 1] <= 240 && d[i + 2] >= 230;

function share(px, test) {
  let n = 0;
  for (let i = 0; i < px.data.length; i += 4) if (test(px.data, i)) n++;
  return n / (px.data.length / 4);
}

test("PARTY ROOM, then CREATE ROOM: an online room on the room server, played in the browser", async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const log = recordConsole(page);
  await page.goto(`http://${HOST}:${site.port}/index.html`);
  await waitForLine(log, /^\[updater\] boot check/, 20000);
  await clickButton(page, purple, "PARTY ROOM", 200);
  await clickButton(page, green, "CREATE ROOM", 300);

  const until = Date.now() + 10000;
  while (!/\[room [A-Z0-9]{4}\] created/.test(server.output.join("")) && Date.now() < until) {
    await new Promise((r) => setTimeout(r, 100));
  }
  // The room is the player's, under the name the menu stored for them.
  const profile = await page.evaluate(() => FS.readFile("/userdata/zibble-room/profile.cfg", { encoding: "utf8" }));
  const name = JSON.parse(profile.match(/^name=(".*")$/m)[1]);
  const quoted = name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  assert.match(server.output.join(""), new RegExp(`\\[room [A-Z0-9]{4}\\] created \\(endless\\) by '${quoted}'`));
  await waitForPixels(page, (px) => share(px, floor) > 0.4, "the arena's floor over the screen");
  // Two seconds of play, and the room server never drops the page.
  await new Promise((r) => setTimeout(r, 2000));
  if (process.env.ZIBBLE_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.ZIBBLE_WEB_SHOTS, "online.png") });
  assert.ok(!/disconnect|kick/i.test(server.output.join("")), server.output.join(""));
  assert.deepEqual(log.errors, []);
  await context.close();
});
