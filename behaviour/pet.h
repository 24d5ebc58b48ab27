// The Pet record: the whole state of the running program in one object, its
// constants and its operations. Start with the field list; each operation's file
// is named beside its declaration.
#pragma once
#include <windows.h>

#include "sprites/frames.h"

// Actions and behaviour states share these numbers (resource base names).
constexpr int STAND = 0;          // standing about
constexpr int WALK = 1;           // walking toward the target
constexpr int RUN = 2;            // running toward the target, at double pace
constexpr int CRY = 3;            // crying; also the action on release
constexpr int DANCE = 4;          // dancing, at quarter pace
constexpr int SIT = 5;            // sitting, at half pace
constexpr int SLEEP = 6;          // sleeping, at quarter pace
constexpr int SHACK = 7;          // hanging from the cursor while held
constexpr int BARK = 8;           // one bark
constexpr int KD = 9;             // a short reaction with a bark sound
constexpr int SK = 10;            // pulled sideways while held
constexpr int ACTION_COUNT = 11;  // number of actions and of states

// Two-valued modes are numbered 1 and 2, never 0 and 1.
constexpr int MOVE_TRAVEL = 1;    // the action walks toward the target
constexpr int MOVE_STAY = 2;      // the action stays in place
constexpr int INPUT_FREE = 1;     // a timer tick or release: the pet acts on its own
constexpr int INPUT_HELD = 2;     // the left button holds the pet
constexpr int STEP_FORWARD = 1;   // frame advance follows the next links
constexpr int STEP_BACKWARD = 2;  // frame advance follows the previous links
constexpr int FACE_LEFT = 1;      // frames drawn as stored
constexpr int FACE_RIGHT = 2;     // frames mirrored left to right
constexpr int OPTION_ON = 1;      // sound or topmost switch on
constexpr int OPTION_OFF = 2;     // sound or topmost switch off

constexpr int STEP_ARRIVED = 2500;     // both steps hold it when the pet is at its target
constexpr int DRAG_SETTLED = 100;      // dragTicks while the held pet hangs settled in SHACK
constexpr int BAND_INSET = 80;         // start and free target keep this far from the left and top
constexpr int BAND_REDUCTION = 160;    // ... and, through the band's width, from right and bottom
constexpr int BUFFER_BYTES_PER_UNIT = 8;  // scratch bytes per counted frame pixel: twice 4 bytes
constexpr UINT PLACE_FLAGS = SWP_NOCOPYBITS | SWP_NOACTIVATE;  // every placement of the pet window
constexpr int PET_CLASS_MARK = 78;     // class word 0 of every pet window
constexpr char NO_SOUND_MARK = '#';    // first character of the sound name of a silent action
constexpr int SOUND_NAME_SIZE = 32;    // bytes of one action's sound name, terminator included

// The one record of the running program. Every field starts zeroed (like the
// static instance); the constructor sets the rest. All fields are public.
struct Pet {
  ActionSlot actions[ACTION_COUNT]{};  // heads of the eleven actions' frame lists
  FrameNode* currentFrame{};           // frame on show, or the action's slot right after a switch
  HDC composeDC{};                     // window-sized scratch for erasing and re-layout
  HDC screenDC{};                      // the whole display ("DISPLAY")
  HDC captureDC{};                     // window-sized: pet-free desktop under the window
  HDC spriteDC{};                      // sprite-sized: the frame blended over the desktop
  HDC presentDC{};                     // window-sized: the picture painted into the window
  HDC backgroundDC{};                  // sprite-sized: pet-free desktop under the sprite
  HPALETTE palette{};                  // logical palette from STAND1's colour table
  HPALETTE previousPalette{};          // what screenDC held before palette
  HBITMAP composeBitmap{};             // bitmap of composeDC
  HBITMAP captureBitmap{};             // bitmap of captureDC
  HBITMAP spriteBitmap{};              // bitmap of spriteDC; receives the blend
  HBITMAP presentBitmap{};             // bitmap of presentDC
  HBITMAP backgroundBitmap{};          // bitmap of backgroundDC
  HBITMAP previousComposeBitmap{};     // what composeDC held before composeBitmap
  HBITMAP previousCaptureBitmap{};     // what captureDC held before captureBitmap
  HBITMAP previousSpriteBitmap{};      // what spriteDC held before spriteBitmap
  HBITMAP previousPresentBitmap{};     // what presentDC held before presentBitmap
  HBITMAP previousBackgroundBitmap{};  // what backgroundDC held before backgroundBitmap
  HINSTANCE instance{};                // module of the bitmaps and sounds
  HWND window{};                       // the pet window: timer owner, WM_DESTROY target
  HWND zOrderAfter{};                  // HWND_TOPMOST or HWND_BOTTOM for every placement
  int stateTicks{};                    // free ticks since Decide last changed the state
  int moveMode{};                      // MOVE_TRAVEL or MOVE_STAY of the current state
  int frameWidth{};                    // width of the current action's frames
  int frameHeight{};                   // height of the current action's frames
  int posX{};                          // screen x of the sprite's top-left corner
  int posY{};                          // screen y of the sprite's top-left corner
  int targetX{};                       // screen x the pet heads for
  int targetY{};                       // screen y the pet heads for
  int margin{};                        // ring between sprite and window edge; largest step
  int inputMode{};                     // INPUT_FREE or INPUT_HELD of this tick
  int action{};                        // action on show, 0 .. 10
  int pixelDepth{};                    // bits per pixel, then bytes per pixel after Start
  int baseInterval{};                  // normal timer interval, ms; the behaviour clock's unit
  int border{};                        // window size minus sprite size: 2 * margin
  int previousInputMode{};             // inputMode of the previous tick
  int maxFrameBytes{};                 // largest width * height * planes of any frame
  int stepX{};                         // pixels added to posX on this tick
  int stepY{};                         // pixels added to posY on this tick
  int timerId{};                       // identifier of the pet timer, fixed for life
  int state{};                         // behaviour state, 0 .. 10
  int soundMode{};                     // 1 = sounds play, anything else = muted
  int pendingRun{};                    // 1 until the first Decide in RUN sets its pace
  int pendingDance{};                  // the same for DANCE
  int pendingSit{};                    // the same for SIT
  int pendingSleep{};                  // the same for SLEEP
  int actionMoveMode[ACTION_COUNT]{};  // MOVE_TRAVEL or MOVE_STAY of each action
  int frameDirection{};                // STEP_FORWARD or STEP_BACKWARD
  char actionSound[ACTION_COUNT][SOUND_NAME_SIZE]{};  // WAVE resource name, or "#" for none
  BYTE* frameBuffer{};                 // owned: bits of the frame being blended
  BYTE* spriteBuffer{};                // owned: bits of spriteBitmap
  BYTE* mirrorBuffer{};                // owned: the mirrored blend result

  // behaviour/pet.cpp
  Pet(int margin, int inputMode, int interval);
  void SetSoundMode(int mode);
  void SetStacking(int mode);

  // sprites/loader.cpp
  void BuildPalette(HINSTANCE module);
  void AttachDisplay(HINSTANCE instance, HWND window);
  void LoadAction(const char* baseName, int frameCount, int index, const char* soundName,
                  int moveMode);

  // render/surfaces.cpp: the start and the end of the compositor, and the walks
  // over the five surfaces (SURFACES below) that they and the re-layout share.
  void Start();
  void Shutdown();
  void MakeSurfaceBitmaps();
  void FreeSurfaceBitmaps();
  void CloseDeviceContexts();

  // behaviour/decide.cpp
  void Decide();

  // behaviour/movement.cpp
  void PickTarget(int mode);
  void ComputeStep();
  void AvoidNeighbours();
  void SetTickInterval(int interval);

  // behaviour/tick.cpp
  void Tick(int mode);

  // render/relayout.cpp
  void ChangeActionSurfaces();

  // render/compose.cpp: the blend, and the compose step that ends every drawn
  // tick (called only by Tick).
  void BlendFrame(HBITMAP target, const FrameNode* frame, int width, int pixelCount, int face,
                  int bytesPerPixel);
  void ComposeFrame();
};

// The five drawing surfaces: a device context of the display, the bitmap
// selected into it and what the context held before. Window-sized ones are
// frame size plus border, the others frame size. Made, selected and freed by
// walking this table (render/surfaces.cpp).
struct Surface {
  HDC Pet::*dc;
  HBITMAP Pet::*bitmap;
  HBITMAP Pet::*previous;
  bool windowSized;
};
inline constexpr Surface SURFACES[] = {
    {&Pet::presentDC, &Pet::presentBitmap, &Pet::previousPresentBitmap, true},
    {&Pet::spriteDC, &Pet::spriteBitmap, &Pet::previousSpriteBitmap, false},
    {&Pet::captureDC, &Pet::captureBitmap, &Pet::previousCaptureBitmap, true},
    {&Pet::backgroundDC, &Pet::backgroundBitmap, &Pet::previousBackgroundBitmap, false},
    {&Pet::composeDC, &Pet::composeBitmap, &Pet::previousComposeBitmap, true},
};

// Program-wide values beside the record (32-bit signed, zero unless said).
extern int soundOption;    // 1 = sound on, 2 = muted; starts at 1 (behaviour/pet.cpp)
extern int topmostOption;  // 1 = always on top, 2 = at the bottom; starts at 1 (behaviour/pet.cpp)
extern int dragTicks;      // 100 while settled in SHACK, else held ticks since a pull (behaviour/tick.cpp)
extern int facing;         // FACE_LEFT, FACE_RIGHT, or 0 before the first decision (render/compose.cpp)

// The one pet, constructed during static initialisation (behaviour/pet.cpp).
extern Pet pet;
