// The screen: the program's frames on the canvas, drawn at most once per
// animation frame and only after a change, shown as the largest 4:3
// rectangle in the stage; and the stage in full screen.
'use strict';
const Pentra2Screen = function (canvas, stage) {
  const context2d = canvas.getContext('2d', { alpha: false });
  let shown = { mode: 0, width: 0, height: 0, pixels: new Uint8Array(0), palette: [] };
  let drawPending = false;
  let drawnThisFrame = false;
  const presented = { count: 0, at: 0 };

  // The host hands the palette over as 8-bit levels, 256 times red, green, blue.
  function paletteOf(levels8) {
    const palette = [];
    for (let i = 0; i < 256; ++i) palette.push([levels8[3 * i], levels8[3 * i + 1], levels8[3 * i + 2]]);
    return palette;
  }

  function draw() {
    drawPending = false;
    if (!drawnThisFrame) {
      drawnThisFrame = true;
      requestAnimationFrame(() => { drawnThisFrame = false; });
    }
    const { mode, width, height, pixels, palette } = shown;
    if (mode === 0 || width === 0) {
      // Text mode: the window is closed, the text panel is the screen.
      context2d.fillStyle = '#000';
      context2d.fillRect(0, 0, canvas.width, canvas.height);
    } else {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const image = context2d.createImageData(width, height);
      const rgba = new Uint32Array(image.data.buffer);
      const colours = new Uint32Array(256);
      for (let i = 0; i < 256; ++i) {
        const [r, g, b] = palette[i];
        colours[i] = 0xff000000 | (b << 16) | (g << 8) | r;
      }
      for (let i = 0; i < pixels.length; ++i) rgba[i] = colours[pixels[i]];
      context2d.putImageData(image, 0, 0);
    }
    presented.count += 1;
    presented.at = performance.now();
  }

  // A frame is drawn at once unless one was drawn since the last animation
  // frame: then at the next.
  function present(pixels, width, height, mode, levels8) {
    shown = { mode, width, height, pixels: pixels.slice(), palette: paletteOf(levels8) };
    if (drawPending) return;
    if (drawnThisFrame) {
      drawPending = true;
      requestAnimationFrame(draw);
    } else {
      draw();
    }
  }

  // The largest 4:3 rectangle in the stage, in whole device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    let width = w;
    let height = Math.floor(w * 3 / 4);
    if (height > h) {
      height = h;
      width = Math.floor(h * 4 / 3);
    }
    canvas.style.width = Math.round(width * ratio) / ratio + 'px';
    canvas.style.height = Math.round(height * ratio) / ratio + 'px';
  }
  new ResizeObserver(fit).observe(stage);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(() => canvas.focus()).catch(() => {});
    }
  }

  return {
    present, toggleFullscreen,
    frame: () => ({
      mode: shown.mode, width: shown.width, height: shown.height,
      pixels: shown.pixels.slice(), palette: shown.palette.map((c) => c.slice()),
    }),
    // The canvas's paints: how many, and the page-clock time of the last.
    presented: () => ({ ...presented }),
  };
};
