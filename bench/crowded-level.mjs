#!/usr/bin/env node
// Writes a copy of a level whose coins, obstacles and lanterns stand N times: the
// originals on their lanes, and N - 1 copies of each in rows beside the track, left and
// right in turn, 2.5 m apart from 6 m off the centre line outwards. The copies never
// come near the flame, so the run plays as on the level itself: what a frame costs on
// top of the level is the price of the items nobody is near.
//   node bench/crowded-level.mjs assets/scenes/level8.json 100 > /tmp/level8x100.json
import { readFileSync } from "node:fs";

const [file, timesText] = process.argv.slice(2);
const times = Number(timesText);
if (!file || !Number.isInteger(times) || times < 1) {
  console.error("usage: crowded-level.mjs SCENE.json N   (N >= 1: how many times each item stands)");
  process.exit(2);
}
const scene = JSON.parse(readFileSync(file, "utf8"));
const crowded = new Set(["coin", "obstacle", "lantern"]);
const laneWidth = 1.6; // the shipped levels' lanes stand at -1.6, 0 and 1.6
const objects = [];
const copies = [];
for (const o of scene.objects) {
  objects.push(o);
  if (!crowded.has(o.prefab) || o.at === undefined) continue;
  const side = o.side ?? (o.lane - 1) * laneWidth;
  for (let k = 1; k < times; ++k) {
    const row = Math.ceil(k / 2);
    const dir = k % 2 === 1 ? 1 : -1;
    const copy = structuredClone(o);
    delete copy.lane;
    copy.side = side + dir * (6 + 2.5 * (row - 1));
    copy.name = `${o.name} copy ${k}`;
    copies.push(copy);
  }
}
scene.objects = objects.concat(copies);
scene.name = `${scene.name} (each item ${times} times)`;
process.stdout.write(JSON.stringify(scene, null, 1) + "\n");
