// The browser tests' runner: every *.test.mjs beside it, one page each, in a shared
// Chromium. Prints a line per test and closes with "N passed, N failed"; exits non-zero
// when a test failed. `node run.mjs PATTERN` runs the tests whose names match.
import { readdirSync } from "node:fs";
import { fileURLToPath, pathToFileURL } from "node:url";
import { join } from "node:path";
import { Skip, startHarness } from "./harness.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const pattern = process.argv[2] ? new RegExp(process.argv[2], "i") : null;
const tests = [];
for (const file of readdirSync(here).filter((f) => f.endsWith(".test.mjs")).sort()) {
  const mod = await import(pathToFileURL(join(here, file)).href);
  for (const [name, fn] of mod.default) if (!pattern || pattern.test(name)) tests.push({ file, name, fn });
}

let passed = 0, failed = 0, skipped = 0;
let harness;
try {
  harness = await startHarness();
} catch (e) {
  console.error(`cannot start the browser: ${e.message}`);
  console.log(`0 passed, ${tests.length} failed`);
  process.exit(1);
}
for (const t of tests) {
  const started = Date.now();
  try {
    await Promise.race([
      t.fn(harness),
      new Promise((_, fail) => setTimeout(() => fail(new Error("took longer than 120 s")), 120000)),
    ]);
    ++passed;
    console.log(`ok    ${t.name} (${Date.now() - started} ms)`);
  } catch (e) {
    if (e instanceof Skip) {
      ++skipped;
      console.log(`skip  ${t.name}: ${e.message}`);
    } else {
      ++failed;
      console.log(`FAIL  ${t.name}\n      ${e.message}`);
    }
  }
}
await harness.close();
console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ""));
process.exit(failed ? 1 : 0);
