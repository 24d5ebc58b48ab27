// Pet::ChangeActionSurfaces: on every change of action the five surface bitmaps
// and the window are made again at the new action's frame size, the sprite
// anchored by its bottom edge and its leading side, the background copied afresh.
#include <windows.h>

#include "behaviour/pet.h"

// currentFrame is the new action's slot, so its next link is the first frame.
void Pet::ChangeActionSurfaces() {
  const FrameNode* first = currentFrame != nullptr ? currentFrame->next : nullptr;
  if (first == nullptr) return;  // callers never switch to an action without frames

  // Wipe the sprite off the window at the old size: the window then shows
  // pet-free background until the next compose step draws the new action.
  const int oldWindowWidth = frameWidth + border;
  const int oldWindowHeight = frameHeight + border;
  BitBlt(captureDC, margin, margin, frameWidth, frameHeight, backgroundDC, 0, 0, SRCCOPY);
  BitBlt(composeDC, 0, 0, oldWindowWidth, oldWindowHeight, captureDC, 0, 0, SRCCOPY);
  HDC windowDC = GetDC(window);
  BitBlt(windowDC, 0, 0, oldWindowWidth, oldWindowHeight, composeDC, 0, 0, SRCCOPY);
  ReleaseDC(window, windowDC);

  FreeSurfaceBitmaps();

  BITMAP bm{};
  GetObjectA(first->bitmap, sizeof(BITMAP), &bm);
  const int oldWidth = frameWidth;
  const int oldHeight = frameHeight;
  frameWidth = bm.bmWidth;
  frameHeight = bm.bmHeight;

  // Heading left keeps the right edge, otherwise the left edge; the bottom edge always stays.
  if (posX > targetX) posX += oldWidth - frameWidth;
  posY += oldHeight - frameHeight;

  const int windowWidth = frameWidth + border;
  const int windowHeight = frameHeight + border;
  MakeSurfaceBitmaps();

  // Moved without its old pixels, the window leaves the screen under the new
  // rectangle showing the pet-free picture painted above: the copy is clean.
  SetWindowPos(window, zOrderAfter, posX - margin, posY - margin, windowWidth, windowHeight,
               PLACE_FLAGS);
  BitBlt(composeDC, 0, 0, windowWidth, windowHeight, screenDC, posX - margin, posY - margin,
         SRCCOPY);
  BitBlt(backgroundDC, 0, 0, frameWidth, frameHeight, composeDC, margin, margin, SRCCOPY);
  BitBlt(presentDC, 0, 0, windowWidth, windowHeight, composeDC, 0, 0, SRCCOPY);
  BitBlt(captureDC, 0, 0, windowWidth, windowHeight, composeDC, 0, 0, SRCCOPY);
}
