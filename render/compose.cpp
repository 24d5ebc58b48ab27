// The end of every drawn tick: Pet::ComposeFrame moves the pet, copies the desktop
// under the new window, patches the old sprite out, blends the frame by its colour
// key (Pet::BlendFrame, mirrored when facing right) and paints the window.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "behaviour/pet.h"

int facing = 0;

namespace {
bool IsKey(const BYTE* pixel, const BYTE* key, int keyBytes) {
  for (int i = 0; i < keyBytes; ++i) {
    if (pixel[i] != key[i]) return false;
  }
  return true;
}

void CopyPixel(BYTE* to, const BYTE* from, int keyBytes) {
  for (int i = 0; i < keyBytes; ++i) to[i] = from[i];
}

// The mask of a pixel's first three bytes in a 32-bit word read from memory.
uint32_t LowThreeBytes() {
  const BYTE bytes[4] = {0xFF, 0xFF, 0xFF, 0x00};
  uint32_t mask;
  std::memcpy(&mask, bytes, 4);
  return mask;
}

// The blend's rows for one pixel size, so the compiler sees the pixel's length.
// Facing left, the frame goes over the background in place; facing right,
// mirrored into `mirror`, the background only read.
template <int BytesPerPixel>
void BlendRows(const BYTE* frame, BYTE* sprite, BYTE* mirror, int width, int height,
               long long stride, bool mirrored) {
  const BYTE* key = frame;
  if constexpr (BytesPerPixel == 4) {
    // Whole pixels at once: the low three bytes are compared with the key and
    // copied; the fourth byte plays no part and the destination's stays.
    uint32_t keyWord;
    std::memcpy(&keyWord, key, 4);
    const uint32_t low = LowThreeBytes();
    for (int y = 0; y < height; ++y) {
      const BYTE* frameRow = frame + y * stride;
      const BYTE* spriteRow = sprite + y * stride;
      BYTE* outRow = mirrored ? mirror + y * stride : sprite + y * stride;
      for (int x = 0; x < width; ++x) {
        uint32_t pixel, under, out;
        std::memcpy(&pixel, frameRow + 4 * (mirrored ? width - 1 - x : x), 4);
        std::memcpy(&under, spriteRow + 4 * x, 4);
        std::memcpy(&out, outRow + 4 * x, 4);
        const uint32_t chosen = (pixel ^ keyWord) & low ? pixel : under;
        out = (out & ~low) | (chosen & low);
        std::memcpy(outRow + 4 * x, &out, 4);
      }
    }
  } else {
    for (int y = 0; y < height; ++y) {
      const BYTE* frameRow = frame + y * stride;
      BYTE* spriteRow = sprite + y * stride;
      if (!mirrored) {
        for (int x = 0; x < width; ++x) {
          const BYTE* pixel = frameRow + x * BytesPerPixel;
          if (!IsKey(pixel, key, BytesPerPixel)) CopyPixel(spriteRow + x * BytesPerPixel, pixel, BytesPerPixel);
        }
        continue;
      }
      BYTE* mirrorRow = mirror + y * stride;
      for (int x = 0; x < width; ++x) {
        const BYTE* source = frameRow + (width - 1 - x) * BytesPerPixel;
        const BYTE* chosen = IsKey(source, key, BytesPerPixel) ? spriteRow + x * BytesPerPixel : source;
        CopyPixel(mirrorRow + x * BytesPerPixel, chosen, BytesPerPixel);
      }
    }
  }
}

void Blend(int bytesPerPixel, const BYTE* frame, BYTE* sprite, BYTE* mirror, int width,
           int height, long long stride, bool mirrored) {
  switch (bytesPerPixel) {
    case 1: BlendRows<1>(frame, sprite, mirror, width, height, stride, mirrored); break;
    case 2: BlendRows<2>(frame, sprite, mirror, width, height, stride, mirrored); break;
    case 3: BlendRows<3>(frame, sprite, mirror, width, height, stride, mirrored); break;
    default: BlendRows<4>(frame, sprite, mirror, width, height, stride, mirrored); break;
  }
}
}  // namespace

void Pet::ComposeFrame() {
  const int windowWidth = frameWidth + border;
  const int windowHeight = frameHeight + border;

  posX += stepX;
  posY += stepY;
  // The window still stands at its old place showing its last picture, so the
  // copy holds the old sprite where the rectangles overlap ...
  BitBlt(captureDC, 0, 0, windowWidth, windowHeight, screenDC, posX - margin, posY - margin,
         SRCCOPY);
  // ... which the background saved under it one tick ago covers again.
  BitBlt(captureDC, margin - stepX, margin - stepY, frameWidth, frameHeight, backgroundDC, 0, 0,
         SRCCOPY);
  BitBlt(backgroundDC, 0, 0, frameWidth, frameHeight, captureDC, margin, margin, SRCCOPY);
  BitBlt(presentDC, 0, 0, windowWidth, windowHeight, captureDC, 0, 0, SRCCOPY);
  BitBlt(spriteDC, 0, 0, frameWidth, frameHeight, backgroundDC, 0, 0, SRCCOPY);

  // Free: face the target (a target straight above or below faces right).
  // Pulled sideways: the SK frames are drawn as stored. Settled: unchanged.
  if (inputMode == INPUT_FREE) {
    facing = posX <= targetX ? FACE_RIGHT : FACE_LEFT;
  } else if (inputMode == INPUT_HELD && dragTicks != DRAG_SETTLED) {
    facing = FACE_LEFT;
  }

  BlendFrame(spriteBitmap, currentFrame, frameWidth, frameWidth * frameHeight, facing, pixelDepth);
  BitBlt(presentDC, margin, margin, frameWidth, frameHeight, spriteDC, 0, 0, SRCCOPY);

  // Move the window only now that its new picture is complete.
  SetWindowPos(window, zOrderAfter, posX - margin, posY - margin, windowWidth, windowHeight,
               PLACE_FLAGS);
  HDC windowDC = GetDC(window);
  BitBlt(windowDC, 0, 0, windowWidth, windowHeight, presentDC, 0, 0, SRCCOPY);
  ReleaseDC(window, windowDC);
}

// The key is the frame's first pixel (its top-left). Rows are walked by their
// stride: width * bytesPerPixel, padded to 2 bytes as device-dependent bitmaps
// pad them (the padding only matters for odd widths at 1 or 3 bytes per pixel).
void Pet::BlendFrame(HBITMAP target, const FrameNode* frame, int width, int pixelCount, int face,
                     int bytesPerPixel) {
  // A slot instead of a frame, a depth the blend cannot draw, an empty size or
  // missing buffers: nothing to do.
  if (frame == nullptr || frame->bitmap == nullptr || bytesPerPixel < 1 || bytesPerPixel > 4 || width <= 0 ||
      pixelCount <= 0) {
    return;
  }
  if (frameBuffer == nullptr || spriteBuffer == nullptr || mirrorBuffer == nullptr) return;
  const int height = pixelCount / width;
  const long long stride = (static_cast<long long>(width) * bytesPerPixel + 1) & ~1LL;
  const long long n = stride * height;
  // Never past the buffers, whatever size the caller names.
  if (n > static_cast<long long>(maxFrameBytes) * BUFFER_BYTES_PER_UNIT) return;
  const LONG byteCount = static_cast<LONG>(n);

  GetBitmapBits(frame->bitmap, byteCount, frameBuffer);
  GetBitmapBits(target, byteCount, spriteBuffer);

  if (face == FACE_LEFT) {
    // The frame as stored, over the background in place.
    Blend(bytesPerPixel, frameBuffer, spriteBuffer, mirrorBuffer, width, height, stride, false);
    SetBitmapBits(target, static_cast<DWORD>(byteCount), spriteBuffer);
  } else if (face == FACE_RIGHT) {
    // Mirrored left to right into its own buffer; the background is only read.
    Blend(bytesPerPixel, frameBuffer, spriteBuffer, mirrorBuffer, width, height, stride, true);
    SetBitmapBits(target, static_cast<DWORD>(byteCount), mirrorBuffer);
  }
}
