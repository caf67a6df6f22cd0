// Picture files and PNG for the page's picture list: the browser decodes
// and compresses, the program's converter code (src/app/web/picture_calls.cpp)
// reads and writes the picture files.
'use strict';
const Pentra2Pictures = (function () {
  const kSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const kScratchPicture = '/scratch/PICTURE.PIC';

  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });

  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  async function transformed(bytes, stream) {
    const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  // Called directly, not through ccall, which would wait for the program
  // when it is asleep in one of its waits.
  function call(module, name, ...args) {
    return module.UTF8ToString(module['_' + name](...args));
  }

  function withString(module, text, work) {
    const size = text.length * 4 + 1;
    const ptr = module._malloc(size);
    module.stringToUTF8(text, ptr, size);
    try {
      return work(ptr);
    } finally {
      module._free(ptr);
    }
  }

  function withBytes(module, bytes, work) {
    if (!bytes) return work(0);
    const ptr = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, ptr);
    try {
      return work(ptr);
    } finally {
      module._free(ptr);
    }
  }

  function defaultColours(module) {
    const ptr = module._pentra2_default_colours();
    return module.HEAPU8.slice(ptr, ptr + 768);
  }

  // A picture file's pixels (colour indices) or why it is not a picture file.
  function pictureImage(module, bytes) {
    module.FS.writeFile(kScratchPicture, bytes);
    const error = withString(module, kScratchPicture, (path) => call(module, 'pentra2_picture_pixels', path));
    module.FS.unlink(kScratchPicture);
    if (error) return { error };
    const width = module._pentra2_image_width();
    const height = module._pentra2_image_height();
    const ptr = module._pentra2_image_pixels();
    return { width, height, pixels: module.HEAPU8.slice(ptr, ptr + width * height) };
  }

  // An 8-bit indexed PNG with the default palette, as pentra2-pic to-png writes.
  async function indexedPng(module, { width, height, pixels }) {
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([8, 3, 0, 0, 0], 8);
    const rows = new Uint8Array((width + 1) * height);
    for (let y = 0; y < height; ++y) rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const data = await transformed(rows, new CompressionStream('deflate'));
    const parts = [new Uint8Array(kSignature), chunk('IHDR', header), chunk('PLTE', defaultColours(module)),
                   chunk('IDAT', data), chunk('IEND', new Uint8Array(0))];
    return new Blob(parts, { type: 'image/png' });
  }

  function isPng(bytes) {
    return bytes.length >= 8 && kSignature.every((b, i) => bytes[i] === b);
  }

  function chunksOf(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const chunks = [];
    for (let at = 8; at + 12 <= bytes.length;) {
      const length = view.getUint32(at);
      const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
      chunks.push({ type, data: bytes.subarray(at + 8, at + 8 + length) });
      at += 12 + length;
    }
    return chunks;
  }

  function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  }

  // The colour indices and PLTE of an 8-bit palette PNG without interlace
  // (what the converter and the window's screenshots write); null for any
  // other PNG, whose colours the browser's decoding gives.
  async function paletteIndices(bytes) {
    const chunks = chunksOf(bytes);
    const header = chunks.find((c) => c.type === 'IHDR');
    const plte = chunks.find((c) => c.type === 'PLTE');
    if (!header || !plte || header.data.length < 13) return null;
    const view = new DataView(header.data.buffer, header.data.byteOffset, 13);
    const width = view.getUint32(0);
    const height = view.getUint32(4);
    if (header.data[8] !== 8 || header.data[9] !== 3 || header.data[12] !== 0) return null;
    const joined = new Blob(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data));
    const rows = await transformed(new Uint8Array(await joined.arrayBuffer()), new DecompressionStream('deflate'));
    if (rows.length < (width + 1) * height) return null;
    const indices = new Uint8Array(width * height);
    for (let y = 0; y < height; ++y) {
      const filter = rows[y * (width + 1)];
      const line = rows.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
      for (let x = 0; x < width; ++x) {
        const a = x > 0 ? indices[y * width + x - 1] : 0;
        const b = y > 0 ? indices[(y - 1) * width + x] : 0;
        const c = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
        const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
        if (predictor === undefined) return null;
        indices[y * width + x] = (line[x] + predictor) & 0xff;
      }
    }
    return { indices, palette: plte.data.subarray(0, Math.min(768, plte.data.length - plte.data.length % 3)) };
  }

  async function rgbaOf(bytes) {
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return { width: bitmap.width, height: bitmap.height, rgba: new Uint8Array(image.data.buffer) };
  }

  // The name an upload is stored under beside the stored pictures, as
  // pentra2-pic from-png --out-dir names it (the program's own rule).
  function pictureName(module, fileName, storedNames) {
    const stem = fileName.replace(/\.[^.]*$/, '');
    const name = withString(module, stem, (stemPtr) => withString(module, storedNames.join('\n'),
      (storedPtr) => call(module, 'pentra2_picture_name', stemPtr, storedPtr)));
    if (!module._pentra2_name_shortened()) return { name };
    return { name, note: 'the name ' + fileName + ' is not a picture name of up to 8 characters' };
  }

  // An uploaded file as the bytes of a picture file, or why it is refused;
  // a PNG's colours as from-png maps them, with its --fit and --dither when
  // choices.fit and choices.dither.
  async function pictureOfUpload(module, fileName, bytes, storedNames, choices) {
    const { name, note } = pictureName(module, fileName, storedNames);
    if (!isPng(bytes)) {
      const checked = pictureImage(module, bytes);
      if (checked.error) return { error: 'it is neither a picture file nor a PNG (' + checked.error + ')' };
      return { name, note, bytes };
    }
    let decoded;
    let palette;
    try {
      decoded = await rgbaOf(bytes);
      palette = await paletteIndices(bytes);
    } catch (e) {
      return { error: 'it is not a PNG the browser can read' };
    }
    const error = withBytes(module, decoded.rgba, (rgba) =>
      withBytes(module, palette && palette.indices, (indices) =>
        withBytes(module, palette && palette.palette, (plte) =>
          withString(module, kScratchPicture, (out) =>
            call(module, 'pentra2_picture_from_png', decoded.width, decoded.height, rgba, indices, plte,
                 palette ? palette.palette.length / 3 : 0, choices.fit ? 1 : 0, choices.dither ? 1 : 0, out)))));
    if (error) return { error };
    const picture = module.FS.readFile(kScratchPicture);
    module.FS.unlink(kScratchPicture);
    return { name, note, bytes: picture };
  }

  return { pictureImage, indexedPng, pictureOfUpload, defaultColours };
})();
