// What the web tests share: a static server for a page folder on loopback,
// Debian's Chromium (found on PATH, or ZIBBLE_CHROMIUM) driven headless by
// playwright-core, the page's console, and pixels read from screenshots.
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, statSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import path from "node:path";
import { chromium } from "playwright-core";

export const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".txt": "text/plain; charset=utf-8",
};

// Serves `dir` on 127.0.0.1 at a free port; `routes` may answer paths first
// (a function (req, res) returning true when it answered). With `roomPort`,
// WebSocket upgrades on "/ws" are handed to the room server on that port, as
// the deployment's front does.
export async function serveFolder(dir, routes = () => false, roomPort = 0) {
  const server = http.createServer((req, res) => {
    if (routes(req, res)) return;
    const url = new URL(req.url, "http://127.0.0.1");
    const rel = decodeURIComponent(url.pathname).replace(/^\/+/, "") || "index.html";
    const file = path.resolve(dir, rel);
    if (!file.startsWith(path.resolve(dir) + path.sep) || !existsSync(file) ||
        !statSync(file).isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
      return;
    }
    res.writeHead(200, {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store",
    });
    createReadStream(file).pipe(res);
  });
  if (roomPort) {
    server.on("upgrade", (req, socket, head) => {
      if (new URL(req.url, "http://127.0.0.1").pathname !== "/ws") return socket.destroy();
      const room = net.connect(roomPort, "127.0.0.1", () => {
        const headers = Object.entries(req.headers).map(([k, v]) => `${k}: ${v}`).join("\r\n");
        room.write(`GET ${req.url} HTTP/1.1\r\n${headers}\r\n\r\n`);
        if (head.length) room.write(head);
        socket.pipe(room).pipe(socket);
      });
      room.on("error", () => socket.destroy());
      socket.on("error", () => room.destroy());
    });
  }
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    port: server.address().port,
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}

export function findChromium() {
  if (process.env.ZIBBLE_CHROMIUM) return process.env.ZIBBLE_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH (scripts/install-deps.sh installs Debian's)");
}

// A fresh headless browser with an empty profile; WebGL 2 on SwiftShader.
export async function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      "--disable-gpu",
      "--enable-unsafe-swiftshader",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...extraArgs,
    ],
  });
}

// Records the page's console and uncaught errors.
export function recordConsole(page) {
  const log = { lines: [], errors: [] };
  page.on("console", (msg) => {
    const text = msg.text();
    log.lines.push(text);
    if (msg.type() === "error") log.errors.push(text);
  });
  page.on("pageerror", (err) => log.errors.push(`uncaught: ${err.message}`));
  // The browser's own report of a failed load names no address: add it.
  page.on("response", (r) => {
    if (r.status() >= 400) log.lines.push(`(answer ${r.status()} for ${r.request().method()} ${r.url()})`);
  });
  return log;
}

// Waits until a console line matches `pattern`; answers the line.
export async function waitForLine(log, pattern, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const line = log.lines.find((l) => pattern.test(l));
    if (line) return line;
    if (Date.now() > until) {
      throw new Error(`no console line like ${pattern} within ${timeoutMs} ms; ` +
                      `last lines: ${log.lines.slice(-8).join(" | ")}; errors: ${log.errors.join(" | ")}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The page's pixels as {width, height, data: RGBA bytes} from a screenshot.
// The page decodes the picture and hands its pixels back as one Base64 text:
// a list of numbers would take many seconds to cross over.
export async function screenshotPixels(page) {
  const png = await page.screenshot({ type: "png" });
  const [width, height, b64] = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let bytes = "";
    for (let i = 0; i < d.length; i += 0x8000) bytes += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return [c.width, c.height, btoa(bytes)];
  }, png.toString("base64"));
  return { width, height, data: Buffer.from(b64, "base64") };
}

// Takes screenshots until `accept(pixels)` answers true (or a value that is
// not false); answers what it answered and the pixels. A busy machine only
// makes it take longer.
export async function waitForPixels(page, accept, what, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const px = await screenshotPixels(page);
    const answer = accept(px);
    if (answer) return { answer, px };
    if (Date.now() > until) throw new Error(`the screen never showed ${what} within ${timeoutMs} ms`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The middle of the widest band of pixel rows passing `test(data, i)`: a
// wide button on the screen (the rows of its flat middle are about as wide).
export function widestRow(px, test) {
  const rows = [];
  for (let y = 0; y < px.height; y++) {
    let count = 0, x0 = -1, x1 = -1;
    for (let x = 0; x < px.width; x++) {
      if (test(px.data, (y * px.width + x) * 4)) {
        count++;
        if (x0 < 0) x0 = x;
        x1 = x;
      }
    }
    rows.push({ count, x0, x1 });
  }
  let top = 0;
  for (let y = 1; y < rows.length; y++) if (rows[y].count > rows[top].count) top = y;
  let bottom = top;
  while (bottom + 1 < rows.length && rows[bottom + 1].count >= 0.9 * rows[top].count) bottom++;
  const r = rows[top];
  return { width: r.count, x: (r.x0 + r.x1) / 2, y: (top + bottom) / 2 };
}

// Clicks a button found by its colour once it stands still (its pop-in and
// its pulse settled to within a few pixels over two screenshots) and is at
// least `minWidth` pixels wide.
export async function clickButton(page, test, what, minWidth) {
  let last = null;
  const seen = [];
  let found;
  try {
    found = await waitForPixels(page, (px) => {
      const at = widestRow(px, test);
      const still = last && at.width >= minWidth && Math.abs(at.x - last.x) <= 4 && Math.abs(at.y - last.y) <= 4;
      last = at;
      seen.push(at);
      return still ? at : false;
    }, `a ${what} button`);
  } catch (e) {
    // Where the button was seen (width, middle) tells a slow pop-in from a
    // button covered or moved.
    const tail = seen.slice(-6).map((a) => `${a.width}px at ${a.x},${a.y}`).join("; ");
    throw new Error(`${e.message} (last seen: ${tail || "nothing"})`);
  }
  await page.mouse.click(found.answer.x, found.answer.y);
}

// Share of pixels within `tolerance` of the colour [r, g, b].
export function shareOfColour(pixels, [r, g, b], tolerance = 6) {
  let n = 0;
  const d = pixels.data;
  for (let i = 0; i < d.length; i += 4) {
    if (Math.abs(d[i] - r) <= tolerance && Math.abs(d[i + 1] - g) <= tolerance &&
        Math.abs(d[i + 2] - b) <= tolerance) n++;
  }
  return n / (d.length / 4);
}

// A free TCP port on loopback (asked of the system, then released).
export async function freePort() {
  const srv = http.createServer();
  await new Promise((resolve) => srv.listen(0, "127.0.0.1", resolve));
  const { port } = srv.address();
  await new Promise((resolve) => srv.close(resolve));
  return port;
}

// The real room server on loopback: ZIBBLE_SERVER names the program (the
// test build's zibble by default). Resolves once it listens.
export async function startRoomServer() {
  const { spawn } = await import("node:child_process");
  const binary = process.env.ZIBBLE_SERVER || path.join(ROOT, "build/test/zibble");
  if (!existsSync(binary)) throw new Error(`no room server program at ${binary} (set ZIBBLE_SERVER)`);
  const port = await freePort();
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(binary, ["--server", `--port=${port}`, "--bind=127.0.0.1"], {
    cwd: ROOT, env, stdio: ["ignore", "pipe", "pipe"],
  });
  const output = [];
  const listening = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`room server silent: ${output.join("")}`)), 10000);
    const onData = (chunk) => {
      output.push(chunk.toString());
      if (output.join("").includes(`listening on 127.0.0.1:${port}`)) {
        clearTimeout(timer);
        resolve();
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    child.on("exit", (code) => reject(new Error(`room server exited (${code}): ${output.join("")}`)));
  });
  await listening;
  return {
    port,
    output,
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.once("exit", resolve);
      child.kill("SIGTERM");
    }),
  };
}
