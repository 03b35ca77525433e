// Reads a movie of the later versions' tags (every one whose bytes the tests
// work out by hand) with swf-parser, and checks that `marblewick dump --json`
// reads each field as it does.
//
// usage: node check_later_tags.mjs MOVIE MARBLEWICK_BINARY
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { parseSwf } from "swf-parser";

const [movie, marblewick] = process.argv.slice(2);
const parsed = parseSwf(new Uint8Array(readFileSync(movie))).tags;
const dumped = JSON.parse(execFileSync(marblewick, ["dump", "--json", movie], { maxBuffer: 1 << 26 })).Tags;

let failures = 0;
function same(where, ours, theirs) {
  if (JSON.stringify(ours) !== JSON.stringify(theirs)) {
    failures++;
    console.error(`FAIL ${where}: dump reads ${JSON.stringify(ours)}, swf-parser ${JSON.stringify(theirs)}`);
  }
}

// What each tag's fields say in swf-parser's terms, from dump's document.
const views = {
  DoABC: (t) => [t.Flags, t.Name, t.ABCDataSize],
  DoABCWithoutFlags: (t) => [t.ABCDataSize],
  DefineSceneAndFrameLabelData: (t) => [t.Scenes.map((s) => [s.Offset, s.Name]), t.FrameLabels.map((l) => [l.FrameNum, l.Name])],
  ImportAssets2: (t) => [t.URL, t.Assets.map((a) => [a.CharacterID, a.Name])],
  StartSound2: (t) => [t.SoundClassName],
  DefineScalingGrid: (t) => [t.CharacterId, [t.Splitter.Xmin, t.Splitter.Xmax, t.Splitter.Ymin, t.Splitter.Ymax]],
  DefineFontInfo: (t) => [t.FontID, t.FontName, t.FontFlagsBold, t.FontFlagsANSI, t.CodeTable],
  DefineFontInfo2: (t) => [t.FontID, t.FontName, t.LanguageCode, t.CodeTable],
  DefineFontAlignZones: (t) => [t.FontID, t.CSMTableHint, t.ZoneTable.length, t.ZoneTable[0].ZoneMaskX, t.ZoneTable[0].ZoneMaskY],
  DefineFontName: (t) => [t.FontID, t.FontName, t.FontCopyright],
  CSMTextSettings: (t) => [t.TextID, t.UseFlashType, t.GridFit, t.Thickness, t.Sharpness],
  DefineFont4: (t) => [t.FontID, t.FontName, t.FontFlagsBold, t.FontDataSize],
  DefineFont3: (t) => [t.FontID, t.FontName, t.CodeTable.length],
  ScriptLimits: (t) => [t.MaxRecursionDepth, t.ScriptTimeoutSeconds],
  SetTabIndex: (t) => [t.Depth, t.TabIndex],
  SymbolClass: (t) => [t.Symbols.map((s) => [s.CharacterID, s.Name])],
};
const theirs = {
  DoABC: (t) => [t.header.flags, t.header.name, t.data.length],
  DoABCWithoutFlags: (t) => [t.data.length],
  DefineSceneAndFrameLabelData: (t) => [t.scenes.map((s) => [s.offset, s.name]), t.labels.map((l) => [l.frame, l.name])],
  ImportAssets2: (t) => [t.url, t.assets.map((a) => [a.id, a.name])],
  StartSound2: (t) => [t.soundClassName],
  DefineScalingGrid: (t) => [t.characterId, [t.splitter.xMin, t.splitter.xMax, t.splitter.yMin, t.splitter.yMax]],
  DefineFontInfo: (t) => [t.fontId, t.fontName, t.isBold, t.isAnsi, t.codeUnits],
  DefineFontInfo2: (t) => [t.fontId, t.fontName, t.language, t.codeUnits],
  DefineFontAlignZones: (t) => [t.fontId, t.csmTableHint, t.zones.length, t.zones[0].hasX, t.zones[0].hasY],
  DefineFontName: (t) => [t.fontId, t.name, t.copyright],
  CSMTextSettings: (t) => [t.textId, t.renderer, t.fitting, t.thickness, t.sharpness],
  DefineFont4: (t) => [t.id, t.fontName, t.isBold, t.data.length],
  DefineFont3: (t) => [t.id, t.fontName, (t.glyphs || []).length],
  ScriptLimits: (t) => [t.maxRecursionDepth, t.scriptTimeout],
  SetTabIndex: (t) => [t.depth, t.index],
  SymbolClass: (t) => [t.symbols.map((s) => [s.id, s.name])],
};

let checked = 0;
if (parsed.length !== dumped.length - 1) same("tag count", dumped.length - 1, parsed.length);
for (let i = 0; i < parsed.length && i < dumped.length; i++) {
  const name = dumped[i].TagName;
  if (!views[name]) continue;
  same(`${name} (tag ${i})`, views[name](dumped[i]), theirs[name](parsed[i]));
  checked++;
}
console.log(`${checked} tags read alike by dump and swf-parser, ${failures} failures`);
process.exit(failures === 0 && checked >= Object.keys(views).length ? 0 : 1);
