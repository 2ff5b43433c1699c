// The benchmark match's frame time in the browser beside the desktop build:
// the web build's page with "?bench" in headless Chromium (software WebGL,
// SwiftShader), and `zibble --client --bench` on a virtual X display (Mesa's
// llvmpipe). Both print one "BENCH " line a second; this prints the median
// of each figure after a warm-up, and the page's window.__zibble_fps.
//
//   node bench/web/frame_time.mjs [--seconds=20] [--size=1280x720] [--desktop=PROGRAM]
// Needs build/web (make web) and build/release/zibble (make release), or
// the desktop program named.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { ROOT, launchBrowser, serveFolder } from "../../tests/web/harness.mjs";

const arg = (name, fallback) => {
  const a = process.argv.find((x) => x.startsWith(`--${name}=`));
  return a ? a.slice(name.length + 3) : fallback;
};
const SECONDS = Number(arg("seconds", "20"));
const [WIDTH, HEIGHT] = arg("size", "1280x720").split("x").map(Number);
const WARMUP = 3; // BENCH lines dropped at the start

function parseBench(line) {
  const out = {};
  for (const part of line.slice("BENCH ".length).trim().split(/\s+/)) {
    const [k, v] = part.split("=");
    out[k] = Number(v);
  }
  return out;
}

function medians(lines) {
  const rows = lines.slice(WARMUP).map(parseBench);
  if (rows.length === 0) return null;
  const out = { seconds: rows.length };
  for (const key of Object.keys(rows[0])) {
    const values = rows.map((r) => r[key]).sort((a, b) => a - b);
    out[key] = values[Math.floor(values.length / 2)];
  }
  return out;
}

async function webRun() {
  const page_dir = path.join(ROOT, "build/web");
  if (!existsSync(path.join(page_dir, "index.html"))) throw new Error("no build/web: make web");
  const site = await serveFolder(page_dir);
  const browser = await launchBrowser();
  const page = await browser.newPage({ viewport: { width: WIDTH, height: HEIGHT } });
  const lines = [];
  const fps = [];
  page.on("console", (m) => {
    if (m.text().startsWith("BENCH ")) lines.push(m.text());
  });
  await page.goto(`${site.url}/index.html?bench`);
  for (let s = 0; s < SECONDS; s++) {
    await page.waitForTimeout(1000);
    fps.push(await page.evaluate(() => window.__zibble_fps));
  }
  await browser.close();
  await site.close();
  return { bench: medians(lines), fps: fps.filter((f) => typeof f === "number") };
}

function desktopRun() {
  const binary = path.resolve(arg("desktop", path.join(ROOT, "build/release/zibble")));
  if (!existsSync(binary)) throw new Error(`no ${binary}: make release`);
  return new Promise((resolve, reject) => {
    const lines = [];
    const child = spawn("xvfb-run", ["-a", "-s", `-screen 0 ${WIDTH}x${HEIGHT}x24`,
                                     binary, "--client", "--bench"],
                        { cwd: ROOT, env: { ...process.env, ALSOFT_DRIVERS: "null" } });
    let rest = "";
    child.stdout.on("data", (chunk) => {
      rest += chunk.toString();
      const parts = rest.split("\n");
      rest = parts.pop();
      for (const l of parts) if (l.startsWith("BENCH ")) lines.push(l);
    });
    child.on("error", reject);
    const timer = setTimeout(() => child.kill("SIGTERM"), SECONDS * 1000 + 2000);
    child.on("exit", () => {
      clearTimeout(timer);
      resolve({ bench: medians(lines) });
    });
  });
}

const show = (name, r) => {
  if (!r.bench) {
    console.log(`${name}: no BENCH lines (is the benchmark match in this build?)`);
    return;
  }
  const b = r.bench;
  console.log(`${name}: fps=${b.fps} work_avg=${b.work_avg} ms work_p95=${b.work_p95} ms ` +
              `frame_max=${b.frame_max} ms render=${b.render} ms view=${b.view} ms hud=${b.hud} ms ` +
              `snakes=${b.snakes} segs=${b.segs} pellets=${b.pellets} (${b.seconds} s)`);
};

const web = await webRun();
show(`web (headless Chromium, ${WIDTH}x${HEIGHT})`, web);
if (web.fps.length) console.log(`web window.__zibble_fps: ${web.fps.join(" ")}`);
const desktop = await desktopRun();
show(`desktop (Xvfb, ${WIDTH}x${HEIGHT})`, desktop);
