// Installs the build into a fresh prefix and uses it as a user would: a
// project built against it with find_package and one built with pkg-config
// each write a movie that swf-parser reads with the fields written; the
// installed program reports its version and serves its page and the player
// files from the prefix.
//
// usage: node check_install.mjs BUILD_DIR WORK_DIR
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, mkdirSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { parseSwf } from "swf-parser";
import { TagType } from "swf-types";
import { startServe } from "../interop/serve_process.mjs";

const [build, work] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, "..", "..");
let failures = 0;
function check(what, ok, detail = "") {
  if (!ok) {
    failures++;
    console.error(`FAIL ${what} ${detail}`);
  }
}
const run = (command, args, options = {}) => execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"], ...options });

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const prefix = join(work, "prefix");
run("cmake", ["--install", build, "--prefix", prefix]);

// What is installed, and what is not.
for (const file of ["bin/marblewick", "bin/marblewick-serve", "include/marblewick/marblewick.h",
                    "include/marblewick/version.h", "include/marblewick/swf/movie/flash_movie.h",
                    "include/marblewick/platform/errors.h", "lib/cmake/marblewick/marblewickConfig.cmake",
                    "lib/pkgconfig/marblewick.pc", "share/marblewick/ruffle/ruffle.js"]) {
  check("installed " + file, existsSync(join(prefix, file)));
}
for (const file of ["include/marblewick/platform/font_engine.h", "include/marblewick/swf/movie/font_reader.h"]) {
  check("not installed " + file, !existsSync(join(prefix, file)));
}

// The movie a consumer writes, as swf-parser reads it.
function checkMovie(what, file) {
  const movie = parseSwf(readFileSync(file));
  check(what + " frames", movie.header.frameCount === 2, JSON.stringify(movie.header));
  const names = movie.tags.map((tag) => TagType[tag.type]);
  const background = movie.tags.find((tag) => TagType[tag.type] === "SetBackgroundColor");
  check(what + " background", background && background.color.r === 10 && background.color.g === 20 && background.color.b === 30,
        JSON.stringify(background));
  const label = movie.tags.find((tag) => TagType[tag.type] === "FrameLabel");
  check(what + " label", label && label.name === "start", JSON.stringify(names));
}

// With CMake's find_package.
const viaCMake = join(work, "find-package");
run("cmake", ["-S", join(here, "consumer"), "-B", viaCMake, `-DCMAKE_PREFIX_PATH=${prefix}`]);
run("cmake", ["--build", viaCMake]);
run(join(viaCMake, "consumer"), [join(work, "find-package.swf")]);
checkMovie("find_package", join(work, "find-package.swf"));

// With pkg-config.
const env = { ...process.env, PKG_CONFIG_PATH: join(prefix, "lib", "pkgconfig") };
const flags = run("pkg-config", ["--cflags", "--libs", "marblewick"], { env }).trim().split(/\s+/);
const program = join(work, "pkg-config-consumer");
run("c++", ["-std=c++20", join(here, "consumer", "consumer.cpp"), "-o", program, ...flags]);
// A shared library is found as the system finds libraries: here, by the path.
run(program, [join(work, "pkg-config.swf")], { env: { ...process.env, LD_LIBRARY_PATH: join(prefix, "lib") } });
checkMovie("pkg-config", join(work, "pkg-config.swf"));

// The installed program: its version, and its page and player from the prefix.
const installed = join(prefix, "bin", "marblewick");
check("version", /^marblewick \d+\.\d+\.\d+\n$/.test(run(installed, ["--version"])));
const cleanEnv = { ...process.env };
delete cleanEnv.MARBLEWICK_RUFFLE_DIR;
const { child: server, url } = await startServe(installed, ["--input", join(source, "examples", "UnicodeInput.txt")],
                                                { cwd: work, env: cleanEnv });
try {
  const page = await fetch(url);
  check("page", page.ok && (await page.text()).includes("Load Unicode"));
  const player = await fetch(url + "ruffle/ruffle.js");
  const served = Buffer.from(await player.arrayBuffer());
  check("player from the prefix", player.ok && served.equals(readFileSync(join(prefix, "share", "marblewick", "ruffle", "ruffle.js"))));
} finally {
  server.kill();
}
const help = run(installed, ["serve", "--help"], { env: cleanEnv });
check("player dir in help", help.includes(join(prefix, "share", "marblewick", "ruffle")), help);

if (failures) process.exit(1);
console.log("installed package works from " + prefix);
