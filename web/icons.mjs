// The home-screen icons, drawn at build time: the favicon's flame (an orange teardrop
// with a yellow core, leaning a little to the right) on the page's night purple, as a
// PNG of any size. A maskable icon keeps the flame inside the middle 80 %, the part
// every launcher's mask leaves, and fills the whole square with the background.
import { deflateSync } from "node:zlib";

const night = [0x17, 0x0f, 0x29];
const disc = [0x2a, 0x1c, 0x48];
const outer = [0xff, 0x6a, 0x30];
const core = [0xff, 0xd2, 0x7a];

// Inside a teardrop: a round base at (cx, cy) of radius r and a tip at tipY, the tip
// pulled `lean` to the right (all in units of the icon's side).
function inFlame(x, y, { cx, cy, r, tipY, lean }) {
  if (y >= cy) return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  if (y < tipY) return false;
  const t = (y - tipY) / (cy - tipY); // 0 at the tip, 1 at the base's middle
  const mid = cx + lean * (1 - t) ** 2;
  return Math.abs(x - mid) <= r * (1 - (1 - t) ** 2) ** 0.8; // meets the round base without a corner
}

// One pixel's colour: its 4 x 4 samples averaged, so the edges are smooth.
function shade(px, py, size, maskable) {
  const scale = maskable ? 0.8 : 1; // the flame and disc shrink into the safe zone
  const flame = { cx: 0.5, cy: 0.5 + 0.1 * scale, r: 0.2 * scale, tipY: 0.5 - 0.34 * scale, lean: 0.06 * scale };
  const inner = { cx: 0.5, cy: 0.5 + 0.14 * scale, r: 0.105 * scale, tipY: 0.5 - 0.06 * scale, lean: 0.03 * scale };
  const acc = [0, 0, 0, 0];
  const n = 4;
  for (let sy = 0; sy < n; ++sy) {
    for (let sx = 0; sx < n; ++sx) {
      const x = (px + (sx + 0.5) / n) / size, y = (py + (sy + 0.5) / n) / size;
      let c = null;
      if (inFlame(x, y, inner)) c = core;
      else if (inFlame(x, y, flame)) c = outer;
      else if ((x - 0.5) ** 2 + (y - 0.5) ** 2 <= (0.47 * scale) ** 2) c = disc;
      else if (maskable) c = night;
      if (!c) continue;
      acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 255;
    }
  }
  const k = n * n;
  // Colours are averaged over the covered samples only; coverage goes into alpha.
  const covered = acc[3] / 255;
  if (!covered) return [0, 0, 0, 0];
  return [acc[0] / covered, acc[1] / covered, acc[2] / covered, acc[3] / k].map(Math.round);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// The icon as an 8-bit RGBA PNG of `size` x `size` pixels.
export function iconPng(size, { maskable = false } = {}) {
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) {
    const row = y * (size * 4 + 1);
    raw[row] = 0; // no filter
    for (let x = 0; x < size; ++x) raw.set(shade(x, y, size, maskable), row + 1 + x * 4);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter, no interlace
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", ihdr),
                        chunk("IDAT", deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}

// Every icon the manifest and the page name, by file name.
export const icons = [
  { file: "icon-192.png", size: 192 },
  { file: "icon-512.png", size: 512 },
  { file: "icon-maskable-512.png", size: 512, maskable: true },
  { file: "apple-touch-icon.png", size: 180, maskable: true }, // iOS rounds its corners itself
];
