// What the browser scripts share: the score service serving the page on loopback, and Debian's Chromium as a
// 540 × 960 touch phone (the flags it needs to draw WebGL headless).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

/// Starts `program` (astral-scores) on a free loopback port with a fresh database, serving `webRoot`; returns
/// { address: Promise of the base URL, stop() }.
export function startScores(program, webRoot) {
  const data = mkdtempSync(join(tmpdir(), "astral-web-"));
  const child = spawn(program, ["--port", "0", "--db", join(data, "scores.db"), "--web-root", webRoot],
                      { stdio: ["ignore", "pipe", "inherit"] });
  const address = new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const found = /astral-scores listening on (\S+)/.exec(out);
      if (found) resolve(found[1]);
    });
    child.on("exit", (code) => reject(new Error(`astral-scores ended (status ${code}) before it listened`)));
  });
  const stop = () => {
    child.kill("SIGTERM");
    rmSync(data, { recursive: true, force: true });
  };
  return { address, stop };
}

/// The phone every page is shown on.
export const PHONE = { width: 540, height: 960, isMobile: true, hasTouch: true, deviceScaleFactor: 1 };

/// Headless Chromium with one page set up as a phone: { browser, page }.
export async function openPhone() {
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: "new",
    args: ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  return { browser, page };
}

/// The command line's --name value pairs as an object.
export function parseOptions(argv) {
  const options = {};
  for (let i = 0; i + 1 < argv.length; i += 2) options[argv[i].replace(/^--/, "")] = argv[i + 1];
  return options;
}
