// End-to-end fixture: a private Xvfb desktop (a picture on the root, a window
// the server paints, xlogo), the real kibbo started on it with its trace,
// input through xdotool and captures of the screen. Start at DesktopTest.
#pragma once
#include <gtest/gtest.h>  // before Xlib, whose None and Bool macros clash with it
#include <sys/types.h>

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

using Json = nlohmann::json;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  Rect Inset(int d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
  Rect Grown(int d) const { return Inset(-d); }
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r);

// Raw pixel values of the whole screen, as the server keeps them.
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A process we started; stopped (TERM, then KILL) when the object goes.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }
  // Output goes to `log` (or /dev/null); `extraEnv` entries are NAME=value.
  // Descriptors without close-on-exec (a pipe made for it) are inherited.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
             const std::string& log);
  // Waits up to timeoutMs for the process to end; true with its wait status.
  bool Wait(int timeoutMs, int& status);
  void Stop();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The trace that a kibbo writes (KIBBO_TRACE), read as it grows.
class Trace {
 public:
  explicit Trace(std::string path) : path_(std::move(path)) {}
  const std::vector<Json>& Lines();  // every complete line so far
  // Index of the first line at or after `from` with this event whose fields
  // match `fields` (a JSON object), or -1.
  int Find(const std::string& ev, const Json& fields = Json::object(), size_t from = 0);
  int FindIf(const std::function<bool(const Json&)>& pred, size_t from = 0);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  size_t offset_ = 0;
  std::string partial_;
  std::vector<Json> lines_;
};

// One running kibbo.
struct Pet {
  Child process;
  std::unique_ptr<Trace> trace;
  std::string log;  // its standard output and error
  Window window = 0;
};

// What the screen showed at one moment, with the pet window where it was then
// (taken under a server grab, so the two agree).
struct Sample {
  Rect pet;
  bool petShown = false;
  Shot screen;
};

// Pixels inside `area` where two shots differ, outside the `skip` rectangles.
int DiffIn(const Shot& s, const Shot& ref, const Rect& area, const std::vector<Rect>& skip);

// Runs `f` every stepMs until it returns true or timeoutMs pass.
bool Eventually(const std::function<bool()>& f, int timeoutMs, int stepMs = 50);
void SleepMs(int ms);

class DesktopTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1024, kHeight = 768;
  static constexpr int kMargin = 4;  // the pet window reaches this far past the sprite
  static constexpr int kPetMark = 78;
  static const Rect kPlainWindow;  // our own window, painted by the server
  static const Rect kLogo;         // xlogo's window (it draws itself on exposure)

  void TearDown() override;

  // Starts Xvfb at this depth with the desktop on it and keeps `reference`,
  // the screen before any pet runs.
  void StartDesktop(int depth = 24);
  // Starts kibbo with its trace and waits until its window shows where the
  // pet placed it; null (and a failure) when it does not.
  Pet* StartPet();
  // Pet windows on the screen now: top-level windows that carry the pet mark.
  std::vector<Window> PetWindows();
  // The shown top-level window of kibbo's class that is no pet: its dialog.
  Window DialogWindow();
  Rect Geometry(Window w);
  // Presses the left button on the pet (where it is now) until the trace shows
  // the grab; false when it never does.
  bool Grab(Pet& pet);
  Sample Take(Window pet);
  Shot Capture();
  // Runs xdotool with these arguments on our display.
  void Xdo(const std::vector<std::string>& args);
  // The pixel value of an 8-bit colour on this display.
  uint32_t PixelOf(int r, int g, int b) const;
  // Pixels of `s` within `tolerance` (8-bit steps) of a colour in each
  // channel; (firstX, firstY) is the first of them.
  int CountNear(const Shot& s, const int (&rgb)[3], int tolerance, int& firstX,
                int& firstY) const;
  // Pixels of `s` that differ from the reference, outside the `skip`
  // rectangles; (firstX, firstY) is the first of them.
  int CountDiff(const Shot& s, const std::vector<Rect>& skip, int& firstX, int& firstY) const;
  // Waits until the screen equals the reference everywhere (clients redraw
  // after exposures); false with the count of differing pixels otherwise.
  bool ScreenBecomesReference(int timeoutMs, int& differing);

  Display* dpy_ = nullptr;
  int depth_ = 0;
  Shot reference_;
  std::vector<std::unique_ptr<Pet>> pets_;

 private:
  void PaintDesktop();
  void OpenPlainWindow();
  void StartLogo();

  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> logo_;
  std::string display_;
  std::string dir_;  // scratch directory for traces and logs
  Atom markAtom_ = 0;
  unsigned long mask_[3] = {};
  int shift_[3] = {}, bits_[3] = {};
};

}  // namespace e2e
