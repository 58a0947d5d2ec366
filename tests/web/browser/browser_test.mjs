// The web build in a real browser: Debian's Chromium, headless, as a 540 × 960 touch phone, against the score
// service serving the page on loopback. The menu renders, a tap on START shows the HUD (and asks for full
// screen), a drag moves the ship, a hidden page pauses the game, a game steered into the enemies ends and
// reports to the service, a name typed into the page's field is stored (by the service, and by the browser for
// the next visit) and the table shows it; a tap on its row plays the game back, and Escape leaves it; the
// console has no error line. Then failed requests are logged as on
// the desktop, and a browser without WebGL 2 says so.
//
// Usage: node browser_test.mjs --scores ASTRAL_SCORES --page DIR [--out DIR] [--seed N]
// (puppeteer-core comes from `npm ci` in this folder, which scripts/setup-web.sh runs.)
import { spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { PHONE, openPhone, parseOptions, startScores } from "./harness.mjs";

const options = parseOptions(process.argv.slice(2));
const outDir = options.out || tmpdir();
const seed = options.seed || "3";
const NAME = "Ada Web";

const summary = (page) => page.evaluate(() => Module.ccall("astral_summary", "string", [], []));
const playerAt = (page) => page.evaluate(() => Module.ccall("astral_player_position", "string", [], []));
const watched = (page) => page.evaluate(() => Module.ccall("astral_watched_summary", "string", [], []));
const elementAt = async (page, path) => {
  const at = await page.evaluate((p) => Module.ccall("astral_element_centre", "string", ["string"], [p]), path);
  if (!at) throw new Error(`no element ${path}`);
  const [x, y] = at.split(" ").map(Number);
  return [x * PHONE.width, y * PHONE.height];
};
const field = (text, key) => (new RegExp(`^${key}: (.*)$`, "m").exec(text) || [])[1];

async function waitFor(what, seconds, check) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await sleep(100);
  }
}

const waitForMenu = (page) => waitFor("the menu", 60, async () => field(await page.evaluate(() =>
  window.Module && Module.calledRun ? Module.ccall("astral_summary", "string", [], []) : ""), "screen") === "Menu");

/// The number of distinct colours in a screenshot of the page (a blank or failed page has a handful).
async function colourCount(page) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4) colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    return colours.size;
  }, png);
}

async function tap(page, x, y) {
  await page.touchscreen.tap(x, y);
  await sleep(300);
}

/// Steers the ship up into the enemies, sweeping across the top half, until the game is over.
async function playToTheEnd(page, seconds) {
  const end = Date.now() + seconds * 1000;
  await page.touchscreen.touchStart(270, 800);
  try {
    for (let sweep = 0; Date.now() < end; ++sweep) {
      for (const [x, y] of [[80, 300], [460, 300], [460, 120], [80, 120], [270, 450]]) {
        await page.touchscreen.touchMove(x, y);
        await sleep(250);
      }
      if (field(await summary(page), "game_over") === "yes") return;
    }
  } finally {
    await page.touchscreen.touchEnd();
  }
  throw new Error(`the game did not end within ${seconds} s of steering into the enemies`);
}

async function run(page, address) {
  const errors = [];
  const log = [];
  page.on("console", (message) => {
    log.push(message.text());
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));

  // Headless Chromium has no screen: in its emulated full screen every later touch comes uncancelable (and
  // the game's handlers log an error for each). The page's request is recorded instead of granted.
  await page.evaluateOnNewDocument(() => {
    window.fullScreenRequests = 0;
    Element.prototype.requestFullscreen = function () {
      ++window.fullScreenRequests;
      return Promise.resolve();
    };
  });
  const started = Date.now();
  await page.goto(`${address}/index.html?args=${encodeURIComponent(`--seed ${seed}`)}`);
  await waitForMenu(page);
  await sleep(500);
  const colours = await colourCount(page);
  console.log(`menu after ${((Date.now() - started) / 1000).toFixed(1)} s, ${colours} colours`);
  if (colours < 100) throw new Error(`the menu looks blank: ${colours} colours`);

  if (!log.some((line) => line.startsWith("[info] Sound on"))) throw new Error(`no sound device:\n${log.join("\n")}`);

  await tap(page, 270, 400);
  await waitFor("the HUD after START", 10, async () => field(await summary(page), "screen") === "Hud");
  if ((await page.evaluate(() => window.fullScreenRequests)) !== 1) throw new Error("no full screen on the first tap");

  await waitFor("the ship", 10, async () => (await playerAt(page)) !== "");
  const before = (await playerAt(page)).split(" ").map(Number);
  await page.touchscreen.touchStart(270, 800);
  for (let x = 270; x <= 420; x += 15) {
    await page.touchscreen.touchMove(x, 800);
    await sleep(30);
  }
  await sleep(500);
  const after = (await playerAt(page)).split(" ").map(Number);
  await page.touchscreen.touchEnd();
  console.log(`drag moved the ship from x ${before[0]} to x ${after[0]}`);
  if (!(after[0] > before[0] + 1)) throw new Error(`a drag to the right left the ship at x ${after[0]}`);

  // Another tab, a locked phone: the page is hidden and the game pauses, and stays paused when it comes back
  // until the player resumes (here with the pause key).
  const setHidden = (hidden) => page.evaluate((value) => {
    Object.defineProperty(document, "hidden", { configurable: true, get: () => value });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  const paused = async () => field(await summary(page), "screen").split(", ").includes("Pause");
  await setHidden(true);
  await waitFor("the pause panel of a hidden page", 5, paused);
  await setHidden(false);
  await sleep(1000);
  if (!(await paused())) throw new Error("the game went on by itself when the page came back");
  await page.keyboard.press("KeyP");
  await waitFor("the game to resume", 5, async () => !(await paused()));

  await playToTheEnd(page, 240);
  const score = Number(field(await summary(page), "score"));
  console.log(`game over with ${score} points`);

  await waitFor("the page's name field", 30, () => page.evaluate(() =>
    getComputedStyle(document.getElementById("field")).display !== "none"));
  await page.type("#field", NAME, { delay: 20 });
  await page.keyboard.press("Enter");
  const table = await waitFor("the name in the service's table", 30, async () => {
    const text = await (await fetch(`${address}/GetHighscore.php`)).text();
    return text.split("\n").includes(NAME) ? text : null;
  });
  const lines = table.split("\n");
  if (lines[lines.indexOf(NAME) + 1] !== String(score)) throw new Error(`the table has ${NAME} without ${score}:\n${table}`);
  const screen = await waitFor("the table on screen", 30, async () => {
    const shown = field(await summary(page), "screen");
    return /Highscore/i.test(shown) ? shown : null;
  });
  console.log(`table shows ${NAME} with ${score} (screen ${screen})`);
  // The options the player chose (here the name) are kept in the browser's storage for the next visit.
  const kept = await waitFor("the name in the browser's storage", 5, () =>
    page.evaluate(() => localStorage.getItem("astral-vanguard.options")));
  if (!kept.split("\n").includes(`player.name = ${NAME}`)) throw new Error(`the browser keeps: ${kept}`);

  // A tap on the row plays that game back from the service's copy of its recording; Escape leaves it.
  await tap(page, ...(await elementAt(page, "Canvas/HighscoreFromGameover/Row01")));
  const replayTime = async () => Number(field(await watched(page), "game_seconds") || 0);
  await waitFor("the replay to play", 30, async () => (await replayTime()) > 2);
  console.log(`watching the game of ${NAME}: ${await replayTime()} s played back`);
  await page.keyboard.press("Escape");
  await waitFor("the table again after Escape", 10, async () => (await watched(page)) === "");
  if (errors.length) throw new Error(`console errors:\n${errors.join("\n")}`);
}

// A score service without static files cannot serve the page: the test is skipped (CTest's code 77), not failed.
const help = spawnSync(options.scores, ["--help"], { encoding: "utf8" });
if (!/--web-root/.test(help.stdout + help.stderr)) {
  console.log(`${options.scores} cannot serve the page (no --web-root): skipped`);
  process.exit(77);
}

/// The browser's HTTP client fails as the desktop's does, with the same texts in the game's log: a service
/// that is not there, and one that answers 404. The table is asked for from the menu's HIGHSCORES.
async function checkFailedRequests(browser, address) {
  const cases = [
    ["http://127.0.0.1:9", "Couldn't connect to server"],
    [`${address}/missing`, "The requested URL returned error: 404"],
  ];
  for (const [scoresUrl, text] of cases) {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const lines = [];
    page.on("console", (message) => lines.push(message.text()));
    await page.goto(`${address}/index.html?args=${encodeURIComponent(`--scores-url ${scoresUrl}`)}`);
    await waitForMenu(page);
    await tap(page, 270, 650);
    await waitFor(`"${text}" in the log for ${scoresUrl}`, 20, () => lines.some((line) => line.includes(text)));
    await page.close();
  }
  console.log("failed requests are logged as on the desktop");
}

/// A browser without WebGL 2 gets a clear message instead of a black page.
async function checkWithoutWebGL(browser, address) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return type === "webgl2" ? null : getContext.call(this, type, ...rest);
    };
  });
  await page.goto(`${address}/index.html`);
  const message = await waitFor("the message about WebGL", 10, () => page.evaluate(() => {
    const element = document.getElementById("message");
    return getComputedStyle(element).display !== "none" ? element.textContent : null;
  }));
  if (!message.includes("WebGL 2")) throw new Error(`the message does not name WebGL 2: ${message}`);
  await page.close();
  console.log(`without WebGL: "${message}"`);
}

const scores = startScores(options.scores, options.page);
let browser;
let page;
let status = 0;
try {
  const address = await scores.address;
  ({ browser, page } = await openPhone());
  await run(page, address);
  await checkFailedRequests(browser, address);
  await checkWithoutWebGL(browser, address);
  console.log("browser test passed");
} catch (error) {
  console.error(`browser test failed: ${error.message}`);
  if (page) {
    const shot = join(outDir, "browser_test_failure.png");
    await page.screenshot({ path: shot }).catch(() => {});
    writeFileSync(join(outDir, "browser_test_failure.txt"), await summary(page).catch(() => ""));
    console.error(`screenshot and summary: ${shot}, browser_test_failure.txt`);
  }
  status = 1;
} finally {
  if (browser) await browser.close();
  scores.stop();
}
process.exit(status);
