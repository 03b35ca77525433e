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

}  // namespace marblewick
