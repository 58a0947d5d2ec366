// Frame times of the game's built-in heavy scene (--bench-draw) in headless Chromium, as docs/performance.md
// quotes them beside the native build's. Prints the game's own report.
//
// Usage: node bench_draw.mjs --scores ASTRAL_SCORES --page DIR
import { openPhone, parseOptions, startScores } from "./harness.mjs";

const options = parseOptions(process.argv.slice(2));
const scores = startScores(options.scores, options.page);
const { browser, page } = await openPhone();
try {
  const report = new Promise((resolve) => {
    const lines = [];
    page.on("console", (message) => {
      const text = message.text();
      if (/^(bench-draw|world|draw|present|frame)\b/.test(text)) lines.push(text);
      if (text.startsWith("frame ")) resolve(lines.join("\n"));
    });
  });
  await page.goto(`${await scores.address}/index.html?args=--bench-draw`);
  console.log(await report);
} finally {
  await browser.close();
  scores.stop();
}
