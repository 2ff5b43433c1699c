// The game's page in headless Chromium: it loads, draws with WebGL 2, keeps
// its console free of errors, shows the menu whose PLAY starts an offline
// match by a click, tells phones' browsers apart, and runs the benchmark
// match. The update server and the player API (outside the
// program) are stand-ins at the address a page on 127.0.0.1 asks: the room
// server's port 9080.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { ROOT, clickButton, launchBrowser, recordConsole, serveFolder, waitForLine, waitForPixels } from "./harness.mjs";

const PAGE = process.env.ZIBBLE_WEB_PAGE || path.join(ROOT, "build/web");

let site;
let browser;

before(async () => {
  assert.ok(existsSync(path.join(PAGE, "index.html")), `no page in ${PAGE} (make web builds it)`);
  site = await serveFolder(PAGE);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await site?.close();
});

// Opens the page in a fresh context; answers the page, its console and the
// client's start line.
async function openGame(options = {}, query = "") {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 }, ...options });
  await context.route(/^http:\/\/127\.0\.0\.1:9080\//, (route) => {
    const url = new URL(route.request().url());
    const json = (body) => route.fulfill({ status: 200, contentType: "application/json", body });
    if (url.pathname === "/config/remote.json") {
      json('{"version": 1, "tuning": {}}');
    } else if (url.pathname === "/api/v1/players" && route.request().method() === "POST") {
      json('{"player_id": "web-guest", "token": "guest-token-1"}');
    } else if (url.pathname.startsWith("/api/v1/")) {
      json("{}");
    } else {
      route.fulfill({ status: 404, body: "not here" });
    }
  });
  const page = await context.newPage();
  const log = recordConsole(page);
  await page.goto(`${site.url}/index.html${query}`);
  const started = await waitForLine(log, /^zibble: client running/, 20000);
  return { context, page, log, started };
}

test("the page loads, draws with WebGL 2 and its console shows no error", async () => {
  const { context, page, log, started } = await openGame();
  assert.match(started, /WebGL 2\.0/);
  assert.match(started, /sound Emscripten OpenAL/);
  await waitForLine(log, /^\[updater\] boot check/);
  // The canvas comes to cover the page with the game's drawing in many
  // colours (the page behind it is black).
  const { px } = await waitForPixels(page, (px) => {
    let black = 0;
    const colours = new Set();
    for (let i = 0; i < px.data.length; i += 4) {
      const [r, g, b] = [px.data[i], px.data[i + 1], px.data[i + 2]];
      if (r + g + b < 6) black++;
      colours.add((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    }
    return black / (px.data.length / 4) < 0.01 && colours.size > 200;
  }, "the game's drawing over the whole page");
  assert.equal(px.width, 960);
  assert.equal(await page.locator("#status").count(), 0, "the loading note is gone");
  assert.deepEqual(log.errors, [], log.lines.filter((l) => l.startsWith("(answer")).join("\n"));
  await context.close();
});

// Pixels of the PLAY button's yellow.
const isYellow = (d, i) => d[i] > 220 && d[i + 1] > 170 && d[i + 1] < 230 && d[i + 2] < 110;
// Pixels of the arena's pale blue floor.
const isFloor = (d, i) => d[i] >= 170 && d[i] <= 220 && d[i + 1] >= 195 && d[i + 1] <= 240 && d[i + 2] >= 230;

function share(px, test) {
  let n = 0;
  for (let i = 0; i < px.data.length; i += 4) if (test(px.data, i)) n++;
  return n / (px.data.length / 4);
}

test("the menu appears, and a click on PLAY starts an offline match", async () => {
  const { context, page, log } = await openGame({ viewport: { width: 1280, height: 720 } });
  await waitForLine(log, /^\[updater\] boot check/);
  // The menu's yellow PLAY button and title, and no arena yet.
  await waitForPixels(page, (px) => share(px, isYellow) > 0.03 && share(px, isFloor) < 0.1, "the menu");
  // PLAY is the widest yellow (the title's letters are narrower).
  await clickButton(page, isYellow, "PLAY", 300);
  await waitForPixels(page, (px) => share(px, isYellow) < 0.02 && share(px, isFloor) > 0.4,
                      "the arena's floor in place of the menu");
  assert.deepEqual(log.errors, [], log.lines.filter((l) => l.startsWith("(answer")).join("\n"));
  await context.close();
});

test("?bench runs the benchmark match and writes window.__zibble_fps each second", async () => {
  const { context, page, log } = await openGame({}, "?bench");
  const line = await waitForLine(log, /^BENCH fps=/, 10000);
  assert.match(line, /snakes=\d+ segs=\d+ pellets=\d+$/);
  const fps = await page.evaluate(() => window.__zibble_fps);
  assert.ok(typeof fps === "number" && fps > 0, `window.__zibble_fps = ${fps}`);
  // Written again a second later.
  await page.evaluate(() => { window.__zibble_fps = -1; });
  await page.waitForFunction(() => window.__zibble_fps > 0, null, { timeout: 10000 });
  assert.ok(log.lines.some((l) => l.startsWith("BENCHV ")), "the simulation's lines too");
  assert.deepEqual(log.errors, []);
  await context.close();
});

test("feature tags follow the browser: desktop, Android, iPhone and iPad", async () => {
  const cases = [
    { ua: null, touch: false, tags: "web" },
    { ua: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36",
      touch: true, tags: "web web_android web_mobile" },
    { ua: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1",
      touch: true, tags: "web web_ios web_mobile" },
    // iPadOS asks for the desktop site: a Mac with a touch screen.
    { ua: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.5 Safari/605.1.15",
      touch: true, tags: "web web_ios web_mobile" },
  ];
  for (const c of cases) {
    const options = c.ua ? { userAgent: c.ua, hasTouch: c.touch } : {};
    const { context, log } = await openGame(options);
    const line = await waitForLine(log, /page bridge ready/);
    assert.equal(line, `zibble: page bridge ready (features: ${c.tags})`, c.ua || "desktop");
    await context.close();
  }
});

test("sound waits for the player's first touch of the page, then runs", async () => {
  const { context, page, log } = await openGame();
  const states = () => page.evaluate(() => Object.values(AL.contexts).map((c) => c.audioCtx.state));
  assert.deepEqual(await states(), ["suspended"]);
  await page.mouse.click(200, 200);
  await page.waitForFunction(() => Object.values(AL.contexts).every((c) => c.audioCtx.state === "running"));
  assert.deepEqual(log.errors, []);
  await context.close();
});
