// The web build's platform side in headless Chromium: the check page
// (checks/platform_checks.cpp) runs each bridge for real against a loopback
// HTTP server with test routes and the real room server, and reports every
// check on the console.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import path from "node:path";
import { existsSync } from "node:fs";
import { ROOT, freePort, launchBrowser, recordConsole, serveFolder, startRoomServer, waitForLine } from "./harness.mjs";

const CHECKS = process.env.ZIBBLE_WEB_CHECKS || path.join(ROOT, "build/web-cmake/checks");

// Routes the HTTP checks ask for.
function routes(req, res) {
  const url = new URL(req.url, "http://127.0.0.1");
  switch (url.pathname) {
    case "/hello":
      res.writeHead(200, { "Content-Type": "text/plain" });
      res.end("hello from the test server");
      return true;
    case "/echo": {
      let body = "";
      req.on("data", (c) => (body += c));
      req.on("end", () => {
        res.writeHead(200, { "Content-Type": "text/plain" });
        res.end(`${req.method} ${req.headers["x-zibble"]} ${req.headers["content-type"]} ${body}`);
      });
      return true;
    }
    case "/big":
      res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": 1 << 20 });
      res.end(Buffer.alloc(1 << 20, 7));
      return true;
    case "/big-chunked": {
      res.writeHead(200, { "Content-Type": "application/octet-stream" });
      let left = 64;
      const more = () => {
        if (left-- <= 0) return res.end();
        res.write(Buffer.alloc(4096, 7), more);
      };
      more();
      return true;
    }
    case "/hang":
      return true; // never answers; the page gives up
    case "/slow":
      setTimeout(() => { res.writeHead(200); res.end("late"); }, 300);
      return true;
    default:
      return false;
  }
}

let site;
let server;
let browser;

before(async () => {
  assert.ok(existsSync(path.join(CHECKS, "index.html")), `no check page in ${CHECKS} (make test-web builds it)`);
  site = await serveFolder(CHECKS, routes);
  server = await startRoomServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  await site?.close();
});

// Waits until the browser's storage (IndexedDB, where the page keeps its
// user data folder) holds `file` with the text `text`.
async function waitForStored(page, file, text) {
  await page.waitForFunction(async ([file, text]) => {
    try {
      const db = await new Promise((resolve, reject) => {
        const r = indexedDB.open("/userdata");
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
      });
      try {
        const entry = await new Promise((resolve, reject) => {
          const q = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").get(file);
          q.onsuccess = () => resolve(q.result);
          q.onerror = () => reject(q.error);
        });
        return !!(entry && entry.contents) && new TextDecoder().decode(entry.contents) === text;
      } finally {
        db.close();
      }
    } catch {
      return false;
    }
  }, [file, text], { timeout: 10000, polling: 100 });
}

// Runs the page once; answers the console log and the verdict lines.
async function runChecks(page, query) {
  const log = recordConsole(page);
  await page.goto(`${site.url}/index.html?${query}`);
  await waitForLine(log, /^CHECKS DONE/, 30000);
  const verdicts = log.lines.filter((l) => l.startsWith("CHECK "));
  return { log, verdicts, failed: verdicts.filter((l) => !l.endsWith(": ok")) };
}

test("every platform check passes in the browser, and user data survives a reload", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const token = `t${Date.now()}`;
  // The link the page opens comes up in a tab of its own, which is closed
  // again (a tab in front would slow the page's frames down).
  const opened = new Promise((resolve) => page.once("popup", async (tab) => {
    await tab.waitForLoadState();
    const url = tab.url();
    await tab.close();
    resolve(url);
  }));

  const closed = await freePort();
  const first = await runChecks(page, `server=${server.port}&closed=${closed}&phase=1&token=${token}`);
  assert.deepEqual(first.failed, [], first.verdicts.join("\n"));
  assert.ok(first.verdicts.length >= 15, first.verdicts.join("\n"));
  assert.equal(await opened, `${site.url}/hello`);
  // The page's own console: nothing went wrong besides what the checks
  // provoke on purpose (the refused connections the browser reports).
  const unexpected = first.log.errors.filter(
    (e) => !e.includes(`127.0.0.1:${closed}`) && !/ERR_CONNECTION_REFUSED|status of 404/.test(e));
  assert.deepEqual(unexpected, []);
  assert.ok(server.output.join("").includes("WebCheck"), "the room server saw the page's player");

  await waitForStored(page, "/userdata/zibble-room/persisted.txt", token);
  const second = await runChecks(page, `server=${server.port}&phase=2&token=${token}`);
  assert.deepEqual(second.failed, [], second.verdicts.join("\n"));
  assert.deepEqual(second.log.errors, []);
  await context.close();
});
