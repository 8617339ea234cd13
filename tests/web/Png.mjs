// The PNG files chromium's screenshots are (8-bit RGB or RGBA, not interlaced) as RGB pixels, with
// the few measures the page's tests judge pictures by.
import { inflateSync } from "node:zlib";

export function decodePng(file) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at), type = file.toString("latin1", at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type == "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] != 8 || body[12] != 0 || (body[9] != 2 && body[9] != 6)) throw new Error("not 8-bit RGB(A)");
      channels = body[9] == 6 ? 4 : 3;
    } else if (type == "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data)), stride = width * channels;
  const rows = Buffer.alloc(stride * height), rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0, b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + i] = (line[i] + predicted) & 255;
    }
  }
  for (let p = 0; p < width * height; ++p) rows.copy(rgb, p * 3, p * channels, p * channels + 3);
  return { width, height, rgb };
}

// The median brightness (r + g + b) over a rectangle, every third pixel.
export function medianBrightness(image, x0, x1, y0, y1) {
  const values = [];
  for (let y = y0; y < y1; y += 3)
    for (let x = x0; x < x1; x += 3) {
      const i = (y * image.width + x) * 3;
      values.push(image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2]);
    }
  values.sort((a, b) => a - b);
  return values[values.length >> 1];
}
