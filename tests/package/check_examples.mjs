// Runs the example programs and reads their movies with swf-parser: each
// holds what its program builds.
//
// usage: node check_examples.mjs EXAMPLE_BIN_DIR WORK_DIR
import { execFileSync } from "node:child_process";
import { readFileSync, rmSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";

const [bin, work] = process.argv.slice(2);
rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
let failures = 0;
function check(what, ok, detail = "") {
  if (!ok) {
    failures++;
    console.error(`FAIL ${what} ${detail}`);
  }
}
const run = (program, args) => execFileSync(join(bin, program), args, { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
const tags = (file) => {
  const movie = parseSwf(readFileSync(file));
  return { movie, names: movie.tags.map((tag) => TagType[tag.type]) };
};
const count = (names, name) => names.filter((n) => n === name).length;

// The stage is the size the example means, and everything placed on the
// main timeline lies on it: the bounds of each placed character, moved by
// its placement's translation.
function checkStage(what, movie, widthPixels, heightPixels) {
  const stage = movie.header.frameSize;
  check(`${what} stage`, stage.xMin === 0 && stage.yMin === 0 && stage.xMax === widthPixels * 20 &&
        stage.yMax === heightPixels * 20, JSON.stringify(stage));
  const bounds = new Map();
  const atDepth = new Map();
  for (const tag of movie.tags) {
    if (tag.bounds && tag.id !== undefined) bounds.set(tag.id, tag.bounds);
    if (TagType[tag.type] !== "PlaceObject") continue;
    const id = tag.characterId !== undefined ? tag.characterId : atDepth.get(tag.depth);
    atDepth.set(tag.depth, id);
    const box = bounds.get(id);
    if (!box) continue;
    const x = tag.matrix ? tag.matrix.translateX : 0;
    const y = tag.matrix ? tag.matrix.translateY : 0;
    check(`${what} character ${id} at depth ${tag.depth} on the stage`,
          box.xMin + x >= stage.xMin && box.xMax + x <= stage.xMax && box.yMin + y >= stage.yMin && box.yMax + y <= stage.yMax,
          JSON.stringify({ box, x, y, stage }));
  }
}

{
  const file = join(work, "moving_label.swf");
  run("moving_label", [file]);
  const { movie, names } = tags(file);
  check("moving_label frames", movie.header.frameCount === 6, JSON.stringify(movie.header));
  check("moving_label placements", count(names, "PlaceObject") === 6, JSON.stringify(names));
  check("moving_label font and text", names.includes("DefineFont") && names.includes("DefineText"), JSON.stringify(names));
  const label = movie.tags.find((tag) => TagType[tag.type] === "FrameLabel");
  check("moving_label label", label && label.name === "start");
  const moves = movie.tags.filter((tag) => TagType[tag.type] === "PlaceObject").map((tag) => tag.matrix && tag.matrix.translateX);
  check("moving_label moves", JSON.stringify(moves) === JSON.stringify([500, 1500, 2500, 3500, 4500, 5500]), JSON.stringify(moves));
  checkStage("moving_label", movie, 550, 200);
  const text = movie.tags.find((tag) => TagType[tag.type] === "DefineText");
  const color = text && text.records[0].color;
  check("moving_label dark blue", color && color.r === 0x1f && color.g === 0x4e && color.b === 0x79, JSON.stringify(color));
}
{
  const file = join(work, "system_font_text.swf");
  run("system_font_text", [file]);
  const { movie, names } = tags(file);
  const field = movie.tags.find((tag) => TagType[tag.type] === "DefineDynamicText");
  check("system_font_text field", field && field.variableName === "greeting" && field.text === "Grüße, Привет, Γειά σου!",
        JSON.stringify(names));
  const font = movie.tags.find((tag) => TagType[tag.type] === "DefineFont");
  check("system_font_text glyphs", font && font.glyphs && font.glyphs.length > 15, JSON.stringify(font && font.fontName));
  checkStage("system_font_text", movie, 500, 250);
}
{
  const sound = join(work, "tone.wav");
  execFileSync("sox", ["-n", "-r", "22050", "-c", "1", "-b", "16", sound, "synth", "0.5", "sine", "440"]);
  const file = join(work, "script_and_sound.swf");
  run("script_and_sound", [sound, file]);
  const { movie, names } = tags(file);
  check("script_and_sound head", names.includes("SoundStreamHead") || names.includes("SoundStreamHead2"), JSON.stringify(names));
  check("script_and_sound blocks", count(names, "SoundStreamBlock") === movie.header.frameCount && movie.header.frameCount >= 6,
        `${count(names, "SoundStreamBlock")} blocks, ${movie.header.frameCount} frames`);
  check("script_and_sound script", names.includes("DoAction"), JSON.stringify(names));
  checkStage("script_and_sound", movie, 550, 400);
}

{
  const file = join(work, "shapes_and_clip.swf");
  run("shapes_and_clip", [file]);
  const { movie, names } = tags(file);
  // A version-8 movie starts with FileAttributes.
  check("shapes_and_clip tags", JSON.stringify(names) === JSON.stringify([
    "FileAttributes", "DefineShape", "PlaceObject", "DefineBitmap", "DefineShape", "PlaceObject", "DefineShape", "DefineShape",
    "DefineShape", "DefineSprite", "PlaceObject", "ShowFrame"]), JSON.stringify(names));
  check("shapes_and_clip version", movie.header.swfVersion >= 8, JSON.stringify(movie.header));
  const backdrop = movie.tags[1];
  // 10 to 390 pixels, widened by half the 3-pixel line (30 twips).
  check("shapes_and_clip backdrop bounds", JSON.stringify(backdrop.bounds) ===
        JSON.stringify({ xMin: 170, xMax: 7830, yMin: 170, yMax: 5830 }), JSON.stringify(backdrop.bounds));
  const clip = movie.tags.find((tag) => TagType[tag.type] === "DefineSprite");
  check("shapes_and_clip clip", clip && clip.frameCount === 3 &&
        clip.tags.filter((tag) => TagType[tag.type] === "ShowFrame").length === 3, JSON.stringify(clip && clip.frameCount));
  checkStage("shapes_and_clip", movie, 400, 300);
}

if (failures) process.exit(1);
console.log("the examples run and their movies read as built");
