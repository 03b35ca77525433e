// Debian's Chromium driven by playwright-core, headless, for the player tests.
import { chromium } from "playwright-core";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "marblewick-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    viewport: { width: 800, height: 600 },
    deviceScaleFactor: 1,
    args: [
      "--no-sandbox", "--disable-gpu-sandbox", "--no-first-run", "--disable-quic",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--autoplay-policy=no-user-gesture-required", "--use-gl=angle", "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until the page marks the movie as loaded, then a few frames more.
export async function waitForMovie(page, timeout = 30000) {
  await page.waitForFunction(() => document.body.dataset.loaded !== undefined, null, { timeout });
  await page.waitForTimeout(1000);
}

// Serves the Ruffle player and movies on 127.0.0.1. /page/NAME is a page
// that plays movie NAME at its size with Ruffle's log at "info";
// movie(NAME) gives { path, width, height } or undefined.
export async function startPlayerServer(movie) {
  const { createServer } = await import("node:http");
  const { readFileSync } = await import("node:fs");
  const { join, dirname } = await import("node:path");
  const { fileURLToPath } = await import("node:url");
  const ruffleDir = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "node_modules", "@ruffle-rs", "ruffle");
  const types = { ".js": "text/javascript", ".wasm": "application/wasm", ".map": "application/json",
                  ".swf": "application/x-shockwave-flash" };
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    const ruffle = /^\/ruffle\/([A-Za-z0-9_.-]+)$/.exec(url.pathname);
    const file = /^\/movies\/([A-Za-z0-9_.-]+)$/.exec(url.pathname);
    const page = /^\/page\/([A-Za-z0-9_.-]+)$/.exec(url.pathname);
    try {
      if (page && movie(page[1])) {
        const { width, height } = movie(page[1]);
        response.writeHead(200, { "content-type": "text/html" });
        response.end(`<!DOCTYPE html><html><body style="margin:0;background:#888">
<div id="player" style="position:absolute;left:0;top:0;width:${width}px;height:${height}px"></div>
<script src="/ruffle/ruffle.js"></script><script>
window.RufflePlayer.config = { publicPath: "/ruffle/", autoplay: "on", splashScreen: false,
  unmuteOverlay: "hidden", letterbox: "off", logLevel: "info" };
const player = window.RufflePlayer.newest().createPlayer();
player.style.width = "${width}px"; player.style.height = "${height}px"; player.style.display = "block";
player.addEventListener("loadeddata", () => { document.body.dataset.loaded = "1"; });
document.getElementById("player").appendChild(player);
player.load({ url: "/movies/${page[1]}" });
</script></body></html>`);
        return;
      }
      const path = file && movie(file[1]) ? movie(file[1]).path : ruffle ? join(ruffleDir, ruffle[1]) : null;
      if (!path) {
        response.writeHead(url.pathname === "/favicon.ico" ? 204 : 404);
        response.end();
        return;
      }
      const body = readFileSync(path);
      response.writeHead(200, { "content-type": types[path.slice(path.lastIndexOf("."))] || "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  return {
    pageUrl: (name) => `http://127.0.0.1:${port}/page/${name}`,
    close: () => server.close(),
  };
}

// Warnings that tell how late the player ran, not what the movie holds: its
// MP3 decoder, starting a stream sound after blocks it skipped on a busy
// machine, finds the bit reservoir of the first frame it decodes empty. The
// sound checks read the same frames from the file and fail on a reservoir
// that would underflow from the stream's start, so these are only counted.
const lateness = [/mpa: invalid main_data_begin, underflow/];

// What the player logs on a page: its AVM1 trace lines, and every error or
// warning (Ruffle's own log lines carry their level as "%cERROR%c"), but for
// those of `lateness`, which go to `late`.
export function watchConsole(page) {
  const traceLine = /^%cINFO%c web\/src\/log_adapter\.rs:\d+%c (.*) color: whitesmoke; background: #444 color: gray; font-style: italic color: inherit$/s;
  const log = { traces: [], problems: [], late: [], lines: 0 };
  page.on("console", (message) => {
    log.lines++;
    const text = message.text();
    if (process.env.VERBOSE) console.log(`  ${message.type()}: ${text}`);
    const trace = traceLine.exec(text);
    if (trace) log.traces.push(trace[1]);
    if (message.type() === "error" || message.type() === "warning" || /(?:^|%c)(?:ERROR|WARN)\b/.test(text)) {
      if (lateness.some((pattern) => pattern.test(text))) {
        log.late.push(text);
      } else {
        log.problems.push(`${message.type()}: ${text}`);
      }
    }
  });
  page.on("pageerror", (error) => log.problems.push(`page error: ${error}`));
  return log;
}

// On a machine without a graphics card, Ruffle opens a notice about
// hardware acceleration over the stage the first time the pointer enters
// the player. Tests that drive the pointer let it open (the pointer goes to
// the stage's corner) and close it first; where it never opens, they go on.
export async function dismissAccelerationNotice(page) {
  await page.mouse.move(1, 1);
  const notice = page.locator("#hardware-acceleration-modal");
  try {
    await notice.waitFor({ state: "visible", timeout: 10000 });
  } catch {
    return;
  }
  await page.locator("#hardware-acceleration-modal .close-modal").click();
  await notice.waitFor({ state: "hidden", timeout: 10000 });
}
