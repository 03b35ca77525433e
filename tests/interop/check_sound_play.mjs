// Plays sound movies in the Ruffle player (Debian's Chromium, headless) with
// Ruffle's log at "info" and fails on any error or warning it logs, or when
// a movie does not load.
//
// usage: node check_sound_play.mjs MOVIE.swf...
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser, waitForMovie } from "./browser.mjs";

const movies = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const ruffleDir = join(here, "..", "..", "node_modules", "@ruffle-rs", "ruffle");
const types = { ".js": "text/javascript", ".wasm": "application/wasm", ".map": "application/json" };

const server = createServer((request, response) => {
  const url = new URL(request.url, "http://localhost");
  const ruffle = /^\/ruffle\/([A-Za-z0-9_.-]+)$/.exec(url.pathname);
  const movie = /^\/movie\/(\d+)$/.exec(url.pathname);
  const page = /^\/page\/(\d+)$/.exec(url.pathname);
  try {
    if (page) {
      response.writeHead(200, { "content-type": "text/html" });
      response.end(`<!DOCTYPE html><html><body style="margin:0">
<script src="/ruffle/ruffle.js"></script><script>
window.RufflePlayer.config = { publicPath: "/ruffle/", autoplay: "on", splashScreen: false,
  unmuteOverlay: "hidden", logLevel: "info" };
const player = window.RufflePlayer.newest().createPlayer();
player.style.width = "550px"; player.style.height = "400px";
player.addEventListener("loadeddata", () => { document.body.dataset.loaded = "1"; });
document.body.appendChild(player);
player.load({ url: "/movie/${page[1]}" });
</script></body></html>`);
    } else if (movie && movies[Number(movie[1])]) {
      response.writeHead(200, { "content-type": "application/x-shockwave-flash" });
      response.end(readFileSync(movies[Number(movie[1])]));
    } else if (ruffle) {
      const name = ruffle[1];
      response.writeHead(200, { "content-type": types[name.slice(name.lastIndexOf("."))] || "application/octet-stream" });
      response.end(readFileSync(join(ruffleDir, name)));
    } else if (url.pathname === "/favicon.ico") {
      response.writeHead(204);
      response.end();
    } else {
      response.writeHead(404);
      response.end();
    }
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const port = server.address().port;

let failures = 0;
const browser = await launchBrowser();
try {
  for (const [index, file] of movies.entries()) {
    const page = await browser.context.newPage();
    const problems = [];
    let lines = 0;
    page.on("console", (message) => {
      lines++;
      if (process.env.VERBOSE) console.log(`  ${message.type()}: ${message.text()}`);
      const text = message.text();
      if (message.type() === "error" || message.type() === "warning" || /(?:^|%c)(?:ERROR|WARN)\b/.test(text)) {
        problems.push(`${message.type()}: ${text}`);
      }
    });
    page.on("pageerror", (error) => problems.push(`page error: ${error}`));
    await page.goto(`http://127.0.0.1:${port}/page/${index}`);
    try {
      await waitForMovie(page);
      await page.waitForTimeout(1500);  // a good part of the sound
    } catch {
      problems.push("the player did not load the movie");
    }
    if (problems.length) {
      failures++;
      console.error(`FAIL ${basename(file)}:\n  ${problems.join("\n  ")}`);
    } else {
      console.log(`${basename(file)}: played, ${lines} log lines, no error`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
