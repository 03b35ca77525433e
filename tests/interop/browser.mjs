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
