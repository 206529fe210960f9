// The built program's resources, read back from out-win/tzolvan-clock.exe: the icon group
// against the artwork in host/icons/, the version block and the manifest.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { exePath } from './lib/wine_host.mjs';
import {
  RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION,
  decodeIconBitmap, decodePng, iconGroupEntries, isPng, readResources, readVersionInfo,
} from './lib/pe_resources.mjs';

const iconsDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'host', 'icons');
const englishUs = 1033;

const resources = readResources(fs.readFileSync(exePath));
const only = (type, name) => {
  const found = resources.filter((r) => r.type === type && (name === undefined || r.name === name));
  assert.equal(found.length, 1, `exactly one resource of type ${type} named ${name}`);
  return found[0];
};

// Pixel for pixel; the colour of a fully transparent pixel does not show and is not compared.
function differingPixels(actual, expected) {
  assert.equal(actual.length, expected.length);
  let differences = 0;
  for (let i = 0; i < actual.length; i += 4) {
    const bothClear = actual[i + 3] === 0 && expected[i + 3] === 0;
    if (!bothClear && !actual.subarray(i, i + 4).equals(expected.subarray(i, i + 4))) ++differences;
  }
  return differences;
}

describe('icon group 32512', () => {
  const group = only(RT_GROUP_ICON, 32512);
  const entries = iconGroupEntries(group.data);

  test('is in US English and lists 16, 32, 128 and 256 px at 32 bits a pixel', () => {
    assert.equal(group.lang, englishUs);
    assert.deepEqual(entries.map((e) => [e.width, e.height, e.bitCount, e.planes]),
      [[16, 16, 32, 1], [32, 32, 32, 1], [128, 128, 32, 1], [256, 256, 32, 1]]);
  });

  for (const size of [16, 32, 128, 256]) {
    test(`the ${size} px image is the artwork's ${size}x${size}.png`, () => {
      const entry = entries.find((e) => e.width === size);
      const image = resources.find((r) => r.type === RT_ICON && r.name === entry.id);
      assert.ok(image, `RT_ICON ${entry.id} is present`);
      assert.equal(image.lang, englishUs);
      assert.equal(image.data.length, entry.bytes, 'the group states the image size truly');
      const artwork = decodePng(fs.readFileSync(path.join(iconsDir, `${size}x${size}.png`)));

      if (size === 256) {
        assert.ok(isPng(image.data), 'the largest image is stored as PNG');
        const png = decodePng(image.data);
        assert.equal(png.width, 256);
        assert.equal(differingPixels(png.rgba, artwork.rgba), 0);
        return;
      }
      assert.ok(!isPng(image.data), 'the smaller images are stored as bitmaps');
      const bitmap = decodeIconBitmap(image.data);
      assert.deepEqual(bitmap.header,
        { headerSize: 40, width: size, height: 2 * size, planes: 1, bitCount: 32, compression: 0 },
        'a BITMAPINFOHEADER whose height counts image and mask');
      assert.equal(bitmap.length, bitmap.expectedLength, 'pixels and AND mask, nothing more');
      assert.equal(differingPixels(bitmap.rgba, artwork.rgba), 0);
      // The mask is the shape for whoever draws without alpha: see-through where the pixel is
      // less than half opaque.
      const wrongMask = bitmap.mask.filter((clear, i) => clear !== (bitmap.rgba[i * 4 + 3] < 128));
      assert.equal(wrongMask.length, 0);
      assert.ok(bitmap.mask.some((clear) => clear) && bitmap.mask.some((clear) => !clear));
    });
  }
});

test('the version block: 0.1.0.0, an application for 32-bit Windows NT, one neutral Unicode table', () => {
  const info = readVersionInfo(only(RT_VERSION).data);
  assert.deepEqual(info.fixed, {
    fileVersion: '0.1.0.0',
    productVersion: '0.1.0.0',
    fileFlagsMask: 0x3f,
    fileFlags: 0,
    fileOS: 0x40004, // VOS_NT_WINDOWS32
    fileType: 1, // VFT_APP
    fileSubtype: 0,
  });
  assert.deepEqual(info.strings, {
    '000004b0': {
      CompanyName: 'tzolvan',
      FileDescription: 'tzolvan-clock',
      FileVersion: '0.1.0',
      ProductName: 'tzolvan-clock',
      ProductVersion: '0.1.0',
    },
  });
  assert.deepEqual(info.translations, [[0x0000, 0x04b0]]);
});

test('the manifest depends on common controls 6, names Windows 10 and 11, and asks for per-monitor v2 DPI awareness', () => {
  const manifest = only(RT_MANIFEST, 1).data.toString('utf8');
  const body = manifest.replace(/^<\?xml[^>]*\?>/, '').replace(/<!--[\s\S]*?-->/g, '');
  const elements = [...body.matchAll(/<([A-Za-z][\w:.-]*)/g)].map((m) => m[1]);
  assert.deepEqual(elements, ['assembly', 'dependency', 'dependentAssembly', 'assemblyIdentity',
    'compatibility', 'application', 'supportedOS', 'application', 'windowsSettings', 'dpiAwareness']);
  // The one GUID Microsoft gives for Windows 10 and 11.
  assert.deepEqual([...body.matchAll(/<supportedOS Id="([^"]*)"\/>/g)].map((m) => m[1]), ['{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}']);
  assert.match(body, /<compatibility xmlns="urn:schemas-microsoft-com:compatibility\.v1">/);
  assert.match(body, /<application xmlns="urn:schemas-microsoft-com:asm\.v3">\s*<windowsSettings>\s*<dpiAwareness xmlns="http:\/\/schemas\.microsoft\.com\/SMI\/2016\/WindowsSettings">PerMonitorV2<\/dpiAwareness>/);
  assert.match(body, /^\s*<assembly xmlns="urn:schemas-microsoft-com:asm\.v1" manifestVersion="1\.0">/);
  const identity = body.match(/<assemblyIdentity([^>]*)\/>/)[1];
  const attributes = Object.fromEntries([...identity.matchAll(/([\w]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
  assert.deepEqual(attributes, {
    type: 'win32',
    name: 'Microsoft.Windows.Common-Controls',
    version: '6.0.0.0',
    processorArchitecture: '*',
    publicKeyToken: '6595b64144ccf1df',
    language: '*',
  });
});
