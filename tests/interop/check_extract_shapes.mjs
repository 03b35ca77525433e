// Shapes taken out of movies by `marblewick extract` as SVG, drawn by
// Chromium where the movie places them (its first frame's display list,
// each shape's SVG inlined under its placement matrix, bitmap fills showing
// the extracted image files), against what the Ruffle player shows of the
// movie. The two pictures may differ only along edges, where the two
// renderers smooth differently.
//
// usage: node check_extract_shapes.mjs MARBLEWICK WORK_DIR FILE...
//   (each FILE a movie, or a document that `marblewick build` makes one of)
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { basename, join } from "node:path";
import { decodePng } from "./png.mjs";
import { launchBrowser, startPlayerServer, waitForMovie, watchConsole } from "./browser.mjs";

const [marblewick, workDir, ...files] = process.argv.slice(2);
mkdirSync(workDir, { recursive: true });
const movies = new Map();  // by file name
for (const file of files) {
  let movie = file;
  if (file.endsWith(".json")) {
    movie = join(workDir, basename(file).replace(/\.json$/, ".swf"));
    execFileSync(marblewick, ["build", file, "--output", movie]);
  }
  movies.set(basename(movie), movie);
}
let failures = 0;
function fail(text) {
  failures++;
  console.error("FAIL " + text);
}

// The first frame of a movie: stage size, background and the shapes placed,
// bottom to top, each with its matrix.
function firstFrame(movie) {
  const doc = JSON.parse(execFileSync(marblewick, ["dump", "--json", movie], { maxBuffer: 1 << 28 }).toString());
  const size = doc.FrameSize;
  const frame = { width: (size.Xmax - size.Xmin) / 20, height: (size.Ymax - size.Ymin) / 20, background: "#ffffff", places: new Map() };
  for (const tag of doc.Tags) {
    if (tag.TagName === "ShowFrame") break;
    if (tag.TagName === "SetBackgroundColor") {
      const c = tag.Color;
      frame.background = `rgb(${c.R},${c.G},${c.B})`;
    } else if (/^PlaceObject/.test(tag.TagName)) {
      const old = frame.places.get(tag.Depth) || {};
      const m = tag.Matrix || old.matrix || {};
      frame.places.set(tag.Depth, { id: tag.CharacterID ?? old.id, matrix: m, ratio: tag.Ratio ?? old.ratio ?? 0 });
    } else if (/^RemoveObject/.test(tag.TagName)) {
      frame.places.delete(tag.Depth);
    }
  }
  return frame;
}

function transform(m) {
  const scale = (v) => (v === undefined ? 1 : v / 65536);
  const skew = (v) => (v === undefined ? 0 : v / 65536);
  return `matrix(${m.HasScale ? scale(m.ScaleX) : 1} ${m.HasRotate ? skew(m.RotateSkew0) : 0} ` +
         `${m.HasRotate ? skew(m.RotateSkew1) : 0} ${m.HasScale ? scale(m.ScaleY) : 1} ` +
         `${(m.TranslateX || 0) / 20} ${(m.TranslateY || 0) / 20})`;
}

// The page that draws the frame from the extracted files.
function framePage(frame, out, manifest) {
  let body = "";
  let n = 0;
  for (const depth of [...frame.places.keys()].sort((a, b) => a - b)) {
    const place = frame.places.get(depth);
    const shapes = manifest.Assets.filter((a) => a.Kind === "shape" && a.CharacterID === place.id);
    const shape = shapes.find((a) => a.Part === undefined || a.Part === (place.ratio >= 65535 ? "end" : "start"));
    if (!shape) continue;
    if (shapes.length > 1 && place.ratio > 0 && place.ratio < 65535) throw new Error(`a morph shape placed between its ends`);
    n++;
    const svg = readFileSync(join(out, shape.File), "utf8")
      .replace(/id="/g, `id="s${n}-`).replace(/url\(#/g, `url(#s${n}-`)
      .replace(/^<svg ([^>]*)viewBox="(\S+) (\S+) /, (all, attributes, x, y) =>
        `<svg ${attributes}overflow="visible" x="${x}" y="${y}" viewBox="${x} ${y} `);
    body += `<g transform="${transform(place.matrix)}">${svg}</g>\n`;
  }
  return `<!DOCTYPE html><html><body style="margin:0;background:#888">
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="${frame.width}" height="${frame.height}"
 style="position:absolute;left:0;top:0;display:block"><rect width="100%" height="100%" fill="${frame.background}"/>
${body}</svg></body></html>`;
}

// Pixels whose colours differ by more than a smoothed edge explains.
function compare(a, b) {
  let far = 0, total = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * 4;
      let worst = 0;
      for (let c = 0; c < 3; c++) worst = Math.max(worst, Math.abs(a.pixels[i + c] - b.pixels[i + c]));
      total += worst;
      if (worst > 96) far++;
    }
  }
  return { far, mean: total / (a.width * a.height) };
}

// Few pixels far apart: smoothing differs along edges, while a region
// drawn or left out (a star's centre under the other fill rule) is hundreds.
function close(result, clip) {
  return result.far <= Math.max(50, clip.width * clip.height / 2000) && result.mean < 3;
}

const browser = await launchBrowser();
let servedDir = "";
const fileServer = createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname.slice(1));
  if (!/^[A-Za-z0-9_.-]+$/.test(name)) {
    response.writeHead(404);
    response.end();
    return;
  }
  try {
    const body = readFileSync(join(servedDir, name));
    const types = { html: "text/html", svg: "image/svg+xml", png: "image/png", jpg: "image/jpeg", gif: "image/gif" };
    response.writeHead(200, { "content-type": types[name.split(".").pop()] || "application/octet-stream" });
    response.end(body);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => fileServer.listen(0, "127.0.0.1", resolve));
const player = await startPlayerServer((name) => {
  const frame = movies.has(name) && firstFrame(movies.get(name));
  return frame && { path: movies.get(name), width: frame.width, height: frame.height };
});
try {
  for (const [name, movie] of movies) {
    const out = join(workDir, name.replace(/\.swf$/, ""));
    rmSync(out, { recursive: true, force: true });
    execFileSync(marblewick, ["extract", movie, "--output", out, "--only", "shape,image"]);
    const manifest = JSON.parse(readFileSync(join(out, "manifest.json"), "utf8"));
    const frame = firstFrame(movie);
    writeFileSync(join(out, "frame.html"), framePage(frame, out, manifest));
    servedDir = out;
    const clip = { x: 0, y: 0, width: frame.width, height: frame.height };

    const drawn = await browser.context.newPage();
    await drawn.goto(`http://127.0.0.1:${fileServer.address().port}/frame.html`);
    await drawn.waitForLoadState("networkidle");
    const svgShot = await drawn.screenshot({ clip });
    await drawn.close();
    writeFileSync(join(out, "svg.png"), svgShot);

    const played = await browser.context.newPage();
    const log = watchConsole(played);
    await played.goto(player.pageUrl(name));
    await waitForMovie(played);
    // The player draws late on a busy machine: shots until one matches or
    // a deadline passes.
    let result;
    for (const deadline = Date.now() + 30000; ; await played.waitForTimeout(500)) {
      const shot = await played.screenshot({ clip });
      writeFileSync(join(out, "ruffle.png"), shot);
      result = compare(decodePng(svgShot), decodePng(shot));
      if (close(result, clip) || Date.now() > deadline) break;
    }
    await played.close();
    const shapes = manifest.Assets.filter((a) => a.Kind === "shape").length;
    console.log(`${name}: ${shapes} shapes; ${result.far} pixels far apart, mean difference ${result.mean.toFixed(2)}`);
    if (!close(result, clip)) {
      fail(`${name}: the SVG drawing differs from what Ruffle shows (see ${out}/svg.png and ruffle.png)` +
           (log.problems.length ? `; the player logged: ${log.problems.join("; ").slice(0, 2000)}` : ""));
    }
  }
} finally {
  fileServer.close();
  player.close();
  await browser.close();
}
console.log(`${movies.size} movies drawn from their SVG shapes, ${failures} failures`);
process.exit(failures ? 1 : 0);
