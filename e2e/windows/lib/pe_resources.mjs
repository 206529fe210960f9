// Reads a Windows executable's resources without Windows: the PE headers, the resource tree,
// icon groups, the version block. Enough for checking what the build put in; not a general
// PE library (PE32+ only, as the program is built).
import zlib from 'node:zlib';

export const RT_ICON = 3;
export const RT_GROUP_ICON = 14;
export const RT_VERSION = 16;
export const RT_MANIFEST = 24;

// Every resource as {type, name, lang, data}; names given as numbers stay numbers.
export function readResources(exe) {
  if (exe.toString('latin1', 0, 2) !== 'MZ') throw new Error('not an executable (no MZ header)');
  const pe = exe.readUInt32LE(0x3c);
  if (exe.toString('latin1', pe, pe + 4) !== 'PE\0\0') throw new Error('no PE signature');
  const sectionCount = exe.readUInt16LE(pe + 6);
  const optionalSize = exe.readUInt16LE(pe + 20);
  const optional = pe + 24;
  if (exe.readUInt16LE(optional) !== 0x20b) throw new Error('not a PE32+ image');
  const resourceRva = exe.readUInt32LE(optional + 112 + 2 * 8);
  if (resourceRva === 0) return [];

  const sections = [];
  for (let i = 0, at = optional + optionalSize; i < sectionCount; ++i, at += 40) {
    sections.push({
      rva: exe.readUInt32LE(at + 12),
      size: Math.max(exe.readUInt32LE(at + 8), exe.readUInt32LE(at + 16)),
      offset: exe.readUInt32LE(at + 20),
    });
  }
  const fileOffset = (rva) => {
    const s = sections.find((x) => rva >= x.rva && rva < x.rva + x.size);
    if (!s) throw new Error(`address ${rva.toString(16)} lies in no section`);
    return rva - s.rva + s.offset;
  };
  const root = fileOffset(resourceRva);

  const nameOf = (field) => {
    if (!(field & 0x80000000)) return field;
    const at = root + (field & 0x7fffffff);
    return exe.toString('utf16le', at + 2, at + 2 + 2 * exe.readUInt16LE(at));
  };
  const entries = (dir) => {
    const count = exe.readUInt16LE(dir + 12) + exe.readUInt16LE(dir + 14);
    return Array.from({ length: count }, (_, i) => ({
      name: nameOf(exe.readUInt32LE(dir + 16 + 8 * i)),
      target: exe.readUInt32LE(dir + 16 + 8 * i + 4),
    }));
  };
  const subdirectory = (target) => {
    if (!(target & 0x80000000)) throw new Error('a resource leaf where a directory belongs');
    return root + (target & 0x7fffffff);
  };

  const resources = [];
  for (const type of entries(root)) {
    for (const name of entries(subdirectory(type.target))) {
      for (const lang of entries(subdirectory(name.target))) {
        const leaf = root + lang.target;
        const at = fileOffset(exe.readUInt32LE(leaf));
        const data = exe.subarray(at, at + exe.readUInt32LE(leaf + 4));
        resources.push({ type: type.name, name: name.name, lang: lang.name, data });
      }
    }
  }
  return resources;
}

// The entries of an icon group: size (0 in the file stands for 256), bits, and the RT_ICON id.
export function iconGroupEntries(data) {
  if (data.readUInt16LE(0) !== 0 || data.readUInt16LE(2) !== 1) throw new Error('not an icon group');
  return Array.from({ length: data.readUInt16LE(4) }, (_, i) => {
    const at = 6 + 14 * i;
    return {
      width: data[at] || 256,
      height: data[at + 1] || 256,
      planes: data.readUInt16LE(at + 4),
      bitCount: data.readUInt16LE(at + 6),
      bytes: data.readUInt32LE(at + 8),
      id: data.readUInt16LE(at + 12),
    };
  });
}

export const isPng = (data) => data.subarray(0, 8).equals(Buffer.from('89504e470d0a1a0a', 'hex'));

// An icon image stored as a device-independent bitmap: 32 bits a pixel, rows bottom first in
// BGRA, then the 1-bit AND mask. Returns the header fields, the pixels top row first in RGBA,
// and the mask as one boolean a pixel (true: the pixel is see-through).
export function decodeIconBitmap(data) {
  const header = {
    headerSize: data.readUInt32LE(0),
    width: data.readInt32LE(4),
    height: data.readInt32LE(8),
    planes: data.readUInt16LE(12),
    bitCount: data.readUInt16LE(14),
    compression: data.readUInt32LE(16),
  };
  const size = header.width;
  const pixelBytes = size * size * 4;
  const maskRow = Math.ceil(size / 32) * 4;
  if (data.length < header.headerSize + pixelBytes + maskRow * size) {
    throw new Error(`bitmap of ${data.length} bytes is too short for ${size} px with its mask`);
  }
  const rgba = Buffer.alloc(pixelBytes);
  const mask = new Array(size * size);
  const maskStart = header.headerSize + pixelBytes;
  for (let y = 0; y < size; ++y) {
    const fileRow = size - 1 - y;
    for (let x = 0; x < size; ++x) {
      const from = header.headerSize + (fileRow * size + x) * 4;
      const to = (y * size + x) * 4;
      rgba[to] = data[from + 2];
      rgba[to + 1] = data[from + 1];
      rgba[to + 2] = data[from];
      rgba[to + 3] = data[from + 3];
      mask[y * size + x] = Boolean(data[maskStart + fileRow * maskRow + (x >> 3)] & (0x80 >> (x & 7)));
    }
  }
  return { header, size, rgba, mask, length: data.length, expectedLength: maskStart + maskRow * size };
}

// An 8-bit RGBA, non-interlaced PNG (as the icon artwork is drawn) as {width, height, rgba}.
export function decodePng(data) {
  if (!isPng(data)) throw new Error('not a PNG image');
  let at = 8;
  let header;
  const compressed = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    at += 12 + length;
  }
  if (!header || header.depth !== 8 || header.colour !== 6 || header.interlace !== 0) {
    throw new Error('only 8-bit RGBA non-interlaced PNG images are read here');
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = header.width * 4;
  const rgba = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 4 ? rgba[y * stride + x - 4] : 0;
      const b = y > 0 ? rgba[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? rgba[(y - 1) * stride + x - 4] : 0;
      let predicted;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) >> 1; break;
        case 4: {
          const p = a + b - c;
          const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error(`unknown PNG filter ${filter}`);
      }
      rgba[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width: header.width, height: header.height, rgba };
}

// The version block as {fixed, strings: {table: {key: value}}, translations: [[lang, codepage]]}.
export function readVersionInfo(data) {
  const node = (at) => {
    const length = data.readUInt16LE(at);
    const valueLength = data.readUInt16LE(at + 2);
    const type = data.readUInt16LE(at + 4);
    let end = at + 6;
    while (data.readUInt16LE(end) !== 0) end += 2;
    const key = data.toString('utf16le', at + 6, end);
    const valueAt = (end + 2 + 3) & ~3;
    // Text values count UTF-16 units, binary values bytes.
    const valueBytes = type === 1 ? valueLength * 2 : valueLength;
    const value = data.subarray(valueAt, valueAt + valueBytes);
    const children = [];
    for (let child = (valueAt + valueBytes + 3) & ~3; child < at + length; ) {
      const c = node(child);
      children.push(c);
      child = (child + c.length + 3) & ~3;
    }
    return { key, type, value, children, length };
  };
  const root = node(0);
  if (root.key !== 'VS_VERSION_INFO') throw new Error(`version block named ${root.key}`);
  const v = root.value;
  if (v.readUInt32LE(0) !== 0xfeef04bd) throw new Error('fixed part without its signature');
  const version = (ms, ls) => [ms >>> 16, ms & 0xffff, ls >>> 16, ls & 0xffff].join('.');
  const fixed = {
    fileVersion: version(v.readUInt32LE(8), v.readUInt32LE(12)),
    productVersion: version(v.readUInt32LE(16), v.readUInt32LE(20)),
    fileFlagsMask: v.readUInt32LE(24),
    fileFlags: v.readUInt32LE(28),
    fileOS: v.readUInt32LE(32),
    fileType: v.readUInt32LE(36),
    fileSubtype: v.readUInt32LE(40),
  };
  const strings = {};
  const translations = [];
  for (const block of root.children) {
    if (block.key === 'StringFileInfo') {
      for (const table of block.children) {
        strings[table.key] = Object.fromEntries(
          table.children.map((s) => [s.key, s.value.toString('utf16le').replace(/\0+$/, '')]));
      }
    } else if (block.key === 'VarFileInfo') {
      for (const v of block.children.filter((c) => c.key === 'Translation')) {
        for (let i = 0; i + 4 <= v.value.length; i += 4) {
          translations.push([v.value.readUInt16LE(i), v.value.readUInt16LE(i + 2)]);
        }
      }
    }
  }
  return { fixed, strings, translations, blocks: root.children.map((c) => c.key) };
}
