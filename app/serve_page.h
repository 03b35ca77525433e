// The page `marblewick serve` shows: the demo window's layout in a browser.
#pragma once

namespace marblewick {

// Client area 511 x 290, the player at 5, 5 (500 x 250), the button at
// 197, 259 (116 x 26); Tahoma 8 point on the button face colour.
inline constexpr const char* kServePage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Marblewick</title>
<style>
  body { margin: 0; padding: 16px; background: #808080; font: 11px Tahoma, "DejaVu Sans", sans-serif; }
  #window { display: inline-block; background: ButtonFace; border: 1px solid ButtonShadow; }
  #caption { padding: 3px 6px; background: ActiveCaption; color: CaptionText; font-weight: bold; }
  #client { position: relative; width: 511px; height: 290px; background: ButtonFace; }
  #player { position: absolute; left: 5px; top: 5px; width: 500px; height: 250px; }
  #player ruffle-player, #player ruffle-object { width: 500px; height: 250px; display: block; }
  #load { position: absolute; left: 197px; top: 259px; width: 116px; height: 26px; font: inherit; }
  #status { margin-top: 8px; color: #fff; min-height: 14px; }
  #status.error { color: #ffd0d0; }
  #window-colour { background: Window; display: none; }
</style>
</head>
<body>
<div id="window">
  <div id="caption">Marblewick</div>
  <div id="client">
    <div id="player"></div>
    <button id="load" tabindex="1">Load Unicode</button>
  </div>
</div>
<div id="status"></div>
<p><a id="assets-link" href="/assets" style="color:#fff">The assets of a movie</a></p>
<div id="window-colour"></div>
<script src="/ruffle/ruffle.js"></script>
<script>
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = {
    publicPath: "/ruffle/", autoplay: "on", splashScreen: false, unmuteOverlay: "hidden",
    letterbox: "off", scale: "showAll", quality: "high", wmode: "window"
  };
  const status = document.getElementById("status");
  const button = document.getElementById("load");
  let player = null;

  // The system window colour as #RRGGBB, the form the player takes.
  function systemWindowColour() {
    const rgb = getComputedStyle(document.getElementById("window-colour")).backgroundColor.match(/\d+/g);
    return "#" + rgb.slice(0, 3).map((v) => Number(v).toString(16).padStart(2, "0")).join("");
  }

  function show(text, isError) {
    status.textContent = text;
    status.className = isError ? "error" : "";
  }

  button.addEventListener("click", async () => {
    document.body.style.cursor = "wait";
    button.style.cursor = "wait";
    button.disabled = true;
    show("building the movie...", false);
    try {
      const response = await fetch("/load", { method: "POST" });
      const answer = await response.json();
      if (!response.ok || answer.error) throw new Error(answer.error || response.statusText);
      if (!player) {
        player = window.RufflePlayer.newest().createPlayer();
        player.id = "ruffle";
        player.addEventListener("loadeddata", () => { document.body.dataset.loaded = String(Date.now()); });
        document.getElementById("player").appendChild(player);
      }
      delete document.body.dataset.loaded;
      await player.load({ url: answer.movie, backgroundColor: systemWindowColour() });
      show(answer.summary, false);
    } catch (error) {
      show("could not load the movie: " + error.message, true);
    } finally {
      document.body.style.cursor = "";
      button.style.cursor = "";
      button.disabled = false;
    }
  });
</script>
</body>
</html>
)html";

// The asset view: a movie dropped or chosen in the page is sent to the
// server, taken apart as `marblewick extract` does, and each asset shown as
// what it is, with a link to its file.
inline constexpr const char* kAssetsPage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Marblewick: the assets of a movie</title>
<style>
  body { margin: 0; padding: 16px; font: 13px "DejaVu Sans", sans-serif; background: #f4f4f4; color: #222; }
  #drop { border: 2px dashed #888; padding: 24px; text-align: center; background: #fff; }
  #drop.over { border-color: #06c; background: #eef5ff; }
  #status.error { color: #b00; }
  #player ruffle-player { width: 400px; height: 300px; display: block; }
  #assets { display: flex; flex-wrap: wrap; gap: 12px; margin-top: 12px; }
  .asset { background: #fff; border: 1px solid #ccc; padding: 8px; max-width: 420px; }
  .asset h2 { font-size: 13px; margin: 0 0 6px; }
  .asset .details { color: #555; margin-bottom: 6px; }
  .asset img, .asset object { max-width: 400px; max-height: 300px; background: repeating-conic-gradient(#ddd 0 25%, #fff 0 50%) 0 0 / 16px 16px; }
  .asset pre { max-width: 400px; max-height: 240px; overflow: auto; background: #f8f8f8; margin: 0; }
  .glyphs { font-size: 32px; line-height: 1.3; max-width: 400px; max-height: 300px; overflow: auto; word-break: break-all; }
  #failed li { color: #b00; }
</style>
</head>
<body>
<h1>The assets of a movie</h1>
<div id="drop">Drop a SWF file here, or choose one: <input type="file" id="file" accept=".swf,application/x-shockwave-flash"></div>
<p id="status"></p>
<div id="player"></div>
<ul id="failed"></ul>
<div id="assets"></div>
<script src="/ruffle/ruffle.js"></script>
<script>
  window.RufflePlayer = window.RufflePlayer || {};
  window.RufflePlayer.config = { publicPath: "/ruffle/", autoplay: "on", splashScreen: false, unmuteOverlay: "hidden", letterbox: "on" };
  const status = document.getElementById("status");
  const list = document.getElementById("assets");
  const failed = document.getElementById("failed");
  let fonts = 0, shown = 0;

  function show(text, isError) {
    status.textContent = text;
    status.className = isError ? "error" : "";
  }

  function element(tag, properties = {}, ...children) {
    const node = document.createElement(tag);
    Object.assign(node, properties);
    for (const child of children) node.append(child);
    return node;
  }

  function details(asset) {
    const parts = [asset.Format, asset.Size + " bytes"];
    if (asset.Width) parts.push(asset.Width + " x " + asset.Height);
    if (asset.SampleRate) parts.push(asset.SampleRate + " Hz, " + asset.Channels + (asset.Channels === 1 ? " channel" : " channels"));
    if (asset.SampleCount && asset.SampleRate) parts.push((asset.SampleCount / asset.SampleRate).toFixed(2) + " s");
    if (asset.FrameCount !== undefined) parts.push(asset.FrameCount + " frames at " + asset.FrameRate + " a second");
    if (asset.GlyphCount !== undefined) parts.push(asset.GlyphCount + " glyphs");
    return parts.join(", ");
  }

  // What an asset's file shows as, by its kind.
  async function view(asset, url, movie) {
    const extension = asset.File.split(".").pop();
    if (asset.Kind === "image" && extension !== "bin") return element("img", { src: url, alt: asset.File });
    if (asset.Kind === "shape") return element("object", { type: "image/svg+xml", data: url });
    if ((asset.Kind === "sound" || asset.Kind === "stream") && (extension === "mp3" || extension === "wav")) {
      return element("audio", { controls: true, preload: "metadata", src: url });
    }
    if (asset.Kind === "video") {
      if (!document.querySelector("#player ruffle-player")) {
        const player = window.RufflePlayer.newest().createPlayer();
        document.getElementById("player").append(element("p", { textContent: "The movie, which plays its video:" }), player);
        player.load({ url: movie });
      }
      return element("p", { textContent: "An FLV file; the movie plays above." });
    }
    if (asset.Kind === "font") {
      const family = "extracted-font-" + (++fonts);
      const sheet = element("div", { className: "glyphs", textContent: asset.Characters || "" });
      sheet.style.fontFamily = family + ", monospace";
      try {
        const face = new FontFace(family, "url(" + url + ")");
        document.fonts.add(await face.load());
        sheet.dataset.loaded = "yes";
      } catch (error) {
        sheet.dataset.loaded = "no";
        sheet.title = "the browser does not take the font: " + error.message;
      }
      return sheet;
    }
    if (extension === "txt") {
      const text = await (await fetch(url)).text();
      return element("pre", { textContent: text });
    }
    return element("p", { textContent: "Data to download." });
  }

  async function extract(file) {
    show("taking " + file.name + " apart...", false);
    list.replaceChildren();
    failed.replaceChildren();
    document.getElementById("player").replaceChildren();
    try {
      const response = await fetch("/extract", { method: "POST", body: file,
                                                 headers: { "content-type": "application/x-shockwave-flash" } });
      const answer = await response.json();
      if (!response.ok || answer.error) throw new Error(answer.error || response.statusText);
      for (const asset of answer.manifest.Assets) {
        const url = answer.base + encodeURIComponent(asset.File);
        const card = element("div", { className: "asset" },
          element("h2", { textContent: asset.Kind + " " + (asset.CharacterID ?? "of the main timeline") +
                                       (asset.Part ? " (" + asset.Part + ")" : "") + " from " + asset.Tag }),
          element("div", { className: "details", textContent: details(asset) }));
        card.dataset.kind = asset.Kind;
        card.dataset.file = asset.File;
        card.append(await view(asset, url, answer.movie));
        card.append(element("p", {}, element("a", { className: "download", href: url, download: asset.File,
                                                   textContent: "download " + asset.File })));
        list.append(card);
      }
      for (const failure of answer.manifest.Failed) {
        failed.append(element("li", { textContent: failure.Tag + ": " + failure.Error }));
      }
      show(file.name + ": " + answer.manifest.Assets.length + " assets" +
           (answer.manifest.Failed.length ? ", " + answer.manifest.Failed.length + " that could not be read" : ""), false);
    } catch (error) {
      show("could not take the movie apart: " + error.message, true);
    }
    document.body.dataset.shown = String(++shown);  // for tests: another movie shown
  }

  const drop = document.getElementById("drop");
  document.getElementById("file").addEventListener("change", (event) => {
    if (event.target.files.length) extract(event.target.files[0]);
  });
  drop.addEventListener("dragover", (event) => { event.preventDefault(); drop.classList.add("over"); });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    if (event.dataTransfer.files.length) extract(event.dataTransfer.files[0]);
  });
</script>
</body>
</html>
)html";

}  // namespace marblewick
