// The deployment example end to end: nginx with the example's page location
// and WebSocket hand-over, TLS with a certificate made for the test, and the
// room server behind it. The browser knows the site by a name
// ("zibble.test", mapped to 127.0.0.1 inside Chromium, so every byte stays
// on loopback), loads the check page over https and plays an online match
// through wss:// at the page's own host and "/ws".
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { ROOT, freePort, launchBrowser, recordConsole, startRoomServer, waitForLine } from "./harness.mjs";

const CHECKS = process.env.ZIBBLE_WEB_CHECKS || path.join(ROOT, "build/web-cmake/checks");
const EXAMPLE = path.join(ROOT, "server/deploy/nginx/zibble-room.conf");
const PROXY = path.join(ROOT, "server/deploy/nginx/zibble-ws-proxy.conf");
const HOST = "zibble.test";

let dir;
let nginx;
let port;
let server;
let browser;

// The example's "location / { ... }" block, with the page folder as its root.
function pageLocation() {
  const block = readFileSync(EXAMPLE, "utf8").match(/location \/ \{[^}]*\}/);
  assert.ok(block, `no page location in ${EXAMPLE}`);
  assert.match(block[0], /root \/srv\/zibble-room\/web;/);
  return block[0].replace("root /srv/zibble-room/web;", `root ${CHECKS};`);
}

async function waitForPort(p, ms) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const open = await new Promise((resolve) => {
      const s = net.connect(p, "127.0.0.1", () => { s.destroy(); resolve(true); });
      s.on("error", () => resolve(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`nginx did not listen: ${readFileSync(path.join(dir, "error.log"), "utf8")}`);
}

before(async () => {
  assert.ok(existsSync(path.join(CHECKS, "index.html")), `no check page in ${CHECKS}`);
  dir = mkdtempSync(path.join(os.tmpdir(), "zibble-deploy-"));
  execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", `${dir}/key.pem`,
    "-out", `${dir}/cert.pem`, "-days", "2", "-subj", `/CN=${HOST}`, "-addext", `subjectAltName=DNS:${HOST}`],
  { stdio: "ignore" });
  server = await startRoomServer();
  port = await freePort();
  writeFileSync(path.join(dir, "nginx.conf"), `daemon off;
master_process off;
worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  access_log off;
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  upstream zibble_room { server 127.0.0.1:${server.port}; }
  server {
    listen 127.0.0.1:${port} ssl;
    server_name ${HOST};
    ssl_certificate ${dir}/cert.pem;
    ssl_certificate_key ${dir}/key.pem;
    location = /ws { include ${PROXY}; }
    ${pageLocation()}
  }
}
`);
  nginx = spawn("nginx", ["-p", dir, "-c", `${dir}/nginx.conf`], { stdio: "ignore" });
  await waitForPort(port, 5000);
  browser = await launchBrowser([`--host-resolver-rules=MAP ${HOST} 127.0.0.1`]);
});

after(async () => {
  await browser?.close();
  if (nginx && nginx.exitCode === null) {
    await new Promise((resolve) => { nginx.once("exit", resolve); nginx.kill("SIGTERM"); });
  }
  await server?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test("the page comes over https from nginx and plays through wss:// at its own host's /ws", async () => {
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  const page = await context.newPage();
  const log = recordConsole(page);
  const wasm = page.waitForResponse((r) => r.url().endsWith("/index.wasm"));
  const origin = `https://${HOST}:${port}`;
  await page.goto(`${origin}/index.html?phase=deploy&room=${encodeURIComponent(`wss://${HOST}:${port}/ws`)}`);
  const w = await wasm;
  assert.equal(w.headers()["content-type"], "application/wasm");
  assert.equal(w.headers()["cache-control"], "no-cache");
  await waitForLine(log, /^CHECKS DONE/, 30000);
  const verdicts = log.lines.filter((l) => l.startsWith("CHECK "));
  assert.deepEqual(verdicts.filter((l) => !l.endsWith(": ok")), [], verdicts.join("\n"));
  assert.equal(verdicts.length, 3);
  // Nothing went wrong besides the browser's own report of the plain ws://
  // address it refused on purpose.
  assert.deepEqual(log.errors.filter((e) => !/^Mixed Content: .* insecure WebSocket endpoint 'ws:/.test(e)), []);
  assert.ok(server.output.join("").includes("WebMatch"), "the room server saw the match's player");
  await context.close();
});
