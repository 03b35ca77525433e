// The asset view of `marblewick serve` in headless Chromium: movies chosen or
// dropped in the page come back as their assets, each shown as what it is
// and each downloadable as the file `extract` writes:
// - pictures as images of their size, shapes as SVG documents;
// - sounds in an audio player that reads their length;
// - a video's movie playing in Ruffle;
// - fonts as glyph sheets in the face the browser loaded from the TrueType
//   file (Chromium checks font files before it takes them);
// - texts and scripts as their text;
// - a file that is no movie as a message.
// When serve is stopped (SIGTERM), the folders of its extractions go too.
//
// usage: node check_serve_assets.mjs MARBLEWICK MOVIE_DIR INPUT_TEXT WORK_DIR
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser } from "./browser.mjs";
import { startServe } from "./serve_process.mjs";

const [marblewick, movieDir, inputText, work] = process.argv.slice(2);
mkdirSync(work, { recursive: true });
let failures = 0;
function check(what, ok, detail = "") {
  if (!ok) {
    failures++;
    console.error(`FAIL ${what} ${detail}`);
  }
}
const run = (program, ...args) => execFileSync(program, args, { stdio: ["ignore", "ignore", "pipe"] });

// Movies of every kind of asset.
const movies = { drawings: join(movieDir, "drawings.swf"), button: join(movieDir, "button.swf") };
movies.demo = join(work, "demo.swf");
run(marblewick, "demo", "--input", inputText, "--output", movies.demo);
run("sox", "-n", "-r", "22050", "-c", "1", "-b", "16", join(work, "tone.wav"), "synth", "1.5", "sine", "440");
movies.sound = join(work, "sound.swf");
run(marblewick, "sound", join(work, "tone.wav"), "--event", "--output", movies.sound);
run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "flv1",
    "-an", join(work, "clip.flv"));
movies.video = join(work, "video.swf");
run(marblewick, "video", join(work, "clip.flv"), "--output", movies.video);
const notMovie = join(work, "not-a-movie.swf");
writeFileSync(notMovie, "this is text, not a movie");

const extractionFolders = () => readdirSync(tmpdir()).filter((name) => name.startsWith("marblewick-assets-")).sort();
const foldersBefore = extractionFolders();
const browser = await launchBrowser();
const serve = await startServe(marblewick, [], { cwd: work });
try {
  const page = await browser.context.newPage();
  await page.goto(serve.url);
  check("a link to the asset view", (await page.getAttribute("#assets-link", "href")) === "/assets");
  await page.goto(serve.url + "assets");

  // Sends a movie by the file chooser, or by dropping it on the page.
  async function send(file, how) {
    const before = await page.evaluate(() => document.body.dataset.shown || "");
    if (how === "drop") {
      const bytes = [...readFileSync(file)];
      await page.evaluate((data) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(data)], "dropped.swf", { type: "application/x-shockwave-flash" }));
        document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, bytes);
    } else {
      await page.setInputFiles("#file", file);
    }
    await page.waitForFunction((b) => (document.body.dataset.shown || "") !== b, before, { timeout: 60000 });
  }

  // Every card's download link gives the file extract writes.
  async function downloadsMatch(name, movie) {
    const out = join(work, name + ".out");
    rmSync(out, { recursive: true, force: true });
    execFileSync(marblewick, ["extract", movie, "--output", out]);
    const manifest = JSON.parse(readFileSync(join(out, "manifest.json"), "utf8"));
    const links = await page.$$eval(".asset", (cards) =>
      cards.map((card) => ({ file: card.dataset.file, href: card.querySelector("a.download").href })));
    await page.screenshot({ path: join(work, name + ".png"), fullPage: true });
    check(`${name}: a card for each asset`, links.length === manifest.Assets.length, `${links.length} vs ${manifest.Assets.length}`);
    for (const { file, href } of links) {
      const served = Buffer.from(await page.evaluate(async (url) => [...new Uint8Array(await (await fetch(url)).arrayBuffer())], href));
      check(`${name}: ${file} downloads as extract writes it`, served.equals(readFileSync(join(out, file))));
    }
    return manifest;
  }

  // Pictures and shapes.
  await send(movies.drawings, "choose");
  const drawings = await downloadsMatch("drawings", movies.drawings);
  for (const asset of drawings.Assets.filter((a) => a.Kind === "image")) {
    const width = await page.$eval(`.asset[data-file="${asset.File}"] img`, async (img) => {
      await img.decode();
      return img.naturalWidth;
    });
    check(`image ${asset.File} shows at its width`, width === asset.Width, `${width} vs ${asset.Width}`);
  }
  const shapes = drawings.Assets.filter((a) => a.Kind === "shape");
  check("drawings: shapes", shapes.length >= 5, String(shapes.length));
  for (const asset of shapes) {
    const paths = await page.$eval(`.asset[data-file="${asset.File}"] object`, (object) => new Promise((resolve) => {
      const count = () => object.contentDocument?.querySelectorAll("svg path").length;
      if (count()) return resolve(count());
      object.addEventListener("load", () => resolve(count() || 0));
      setTimeout(() => resolve(count() || 0), 10000);
    }));
    check(`shape ${asset.File} shows its paths`, paths > 0, String(paths));
  }

  // A font and a text: the font dropped on the page this time.
  await send(movies.demo, "drop");
  const demo = await downloadsMatch("demo", movies.demo);
  const font = demo.Assets.find((a) => a.Kind === "font");
  check("demo: a font", font !== undefined);
  if (font) {
    const sheet = await page.$eval(`.asset[data-file="${font.File}"] .glyphs`, (div) => ({ loaded: div.dataset.loaded, text: div.textContent, title: div.title }));
    check("the browser takes the TrueType font", sheet.loaded === "yes", sheet.title);
    check("the sheet shows the font's characters", sheet.text.length > 0 && sheet.text === font.Characters);
  }
  const text = demo.Assets.find((a) => a.Kind === "text");
  if (text) {
    const shown = await page.$eval(`.asset[data-file="${text.File}"] pre`, (pre) => pre.textContent);
    check("the text shows as its characters", shown === readFileSync(join(work, "demo.out", text.File), "utf8"));
  } else {
    check("demo: a text", false);
  }

  // A sound, in a player that reads its length.
  await send(movies.sound, "choose");
  const sound = (await downloadsMatch("sound", movies.sound)).Assets.find((a) => a.Kind === "sound");
  if (sound) {
    const duration = await page.$eval(`.asset[data-file="${sound.File}"] audio`, (audio) => new Promise((resolve) => {
      if (audio.readyState >= 1) return resolve(audio.duration);
      audio.addEventListener("loadedmetadata", () => resolve(audio.duration));
      setTimeout(() => resolve(NaN), 20000);
    }));
    check("the sound plays for its length", Math.abs(duration - 1.5) < 0.05, String(duration));
  } else {
    check("sound: a sound", false);
  }

  // A video: its movie plays in Ruffle above the cards.
  await send(movies.video, "choose");
  const video = (await downloadsMatch("video", movies.video)).Assets.find((a) => a.Kind === "video");
  check("video: a video", video !== undefined && video.FrameCount === 10, JSON.stringify(video));
  check("the movie plays for its video", (await page.$$("#player ruffle-player")).length === 1);

  // Scripts.
  await send(movies.button, "choose");
  const scripts = (await downloadsMatch("button", movies.button)).Assets.filter((a) => a.Kind === "script");
  check("button: scripts", scripts.length > 0);
  for (const asset of scripts) {
    const shown = await page.$eval(`.asset[data-file="${asset.File}"] pre`, (pre) => pre.textContent);
    check(`script ${asset.File} shows as its text`, shown.length > 0 && shown === readFileSync(join(work, "button.out", asset.File), "utf8"));
  }

  // Not a movie.
  await send(notMovie, "choose");
  const said = await page.$eval("#status", (p) => ({ text: p.textContent, error: p.className }));
  check("a file that is no movie is refused", said.error === "error" && /could not take the movie apart/.test(said.text), said.text);
  check("and no cards stay", (await page.$$(".asset")).length === 0);
  await page.screenshot({ path: join(work, "assets.png"), fullPage: true });
} finally {
  const exited = new Promise((resolve) => serve.child.on("exit", (code, signal) => resolve({ code, signal })));
  serve.child.kill("SIGTERM");
  const { code, signal } = await exited;
  check("serve stops cleanly on SIGTERM", code === 0, `exit ${code}, signal ${signal}`);
  const left = extractionFolders().filter((name) => !foldersBefore.includes(name));
  check("and removes the folders of its extractions", left.length === 0, left.join(" "));
  await browser.close();
}
console.log(`asset view checked, ${failures} failures`);
process.exit(failures ? 1 : 0);
