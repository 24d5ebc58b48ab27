// End-to-end fixture: a desktop from the test kit (Xvfb with a picture on the
// root, a window the server paints and xlogo; or a compositor's or Weston's),
// the real kibbo started on it with its trace, input through xdotool and
// pictures of the screen. Start at DesktopTest.
#pragma once
#include <gtest/gtest.h>  // before Xlib, whose None and Bool macros clash with it

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testkit/xserver.h"

namespace e2e {

using Json = nlohmann::json;
using testkit::Desktop;
using testkit::Eventually;
using testkit::Picture;
using testkit::Process;
using testkit::Rect;
using testkit::SleepMs;

// The kibbo the tests run: the build with sanitizers, and the release build
// users run. KIBBO_E2E_PROGRAM in the environment names another for both.
std::string SanitizedProgram();
std::string ReleaseProgram();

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

// The options dialog's controls in dialog units (resources/kibbo.rc), and
// where one shows on the screen: scaled from the template by the size the
// dialog window really has.
constexpr int kDialogUnitsW = 121, kDialogUnitsH = 165;
constexpr Rect kMuteUnits = {5, 120, 35, 8};
constexpr Rect kContinueUnits = {5, 135, 60, 25};
constexpr Rect kQuitUnits = {75, 135, 40, 25};
Rect OnScreen(const Rect& dialog, const Rect& units);

inline std::string Str(int v) { return std::to_string(v); }

// The rectangle of a SetWindowPos line.
Rect RectOf(const Json& setWindowPos);
// Whether a trace line is a frame of this action (STAND, WALK, SHACK...).
bool IsFrame(const Json& line, const char* action);

// One running kibbo.
struct Pet {
  Process process;
  std::unique_ptr<Trace> trace;
  std::string log;  // its standard output and error
  Window window = 0;
};

// What the screen showed at one moment, with the pet window where it was then
// (taken under a server grab, so the two agree).
struct Sample {
  Rect pet;
  bool petShown = false;
  Picture screen;
};

class DesktopTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1024, kHeight = 768;
  static constexpr int kMargin = 4;  // the pet window reaches this far past the sprite
  static constexpr int kPetMark = 78;
  static const Rect kPlainWindow;  // our own window, painted by the server
  static const Rect kLogo;         // xlogo's window (it draws itself on exposure)

  void TearDown() override;

  // Starts Xvfb at this depth with the desktop on it (the picture, our plain
  // window, xlogo) and keeps `reference_`, the screen before any pet runs.
  void StartDesktop(int depth = 24);
  // Starts a desktop of this kind with the desktop picture alone; `reference_`
  // is what it shows.
  void StartBareDesktop(Desktop kind);
  // Starts `program` with its trace (and `env`, NAME=value) and waits until
  // its window shows where the pet placed it; null (and a failure) when not.
  Pet* StartPet(const std::string& program = SanitizedProgram(),
                const std::vector<std::string>& env = {});
  // Pet windows on the screen now: top-level windows that carry the pet mark.
  std::vector<Window> PetWindows();
  // The shown window of kibbo's class that is no pet: its dialog (0 if none).
  Window DialogWindow();
  Rect Geometry(Window w);
  // Presses the left button on the pet (where it is now) until the trace shows
  // the grab; false when it never does.
  bool Grab(Pet& pet);
  // Pulls a grabbed pet `steps` times 12 pixels sideways and 8 up or down
  // (towards the middle of the screen), then waits until it hangs from the
  // cursor: held ticks come every 80 or 100 ms, and the window settles with
  // its top edge a margin above the cursor, centred on it (the margin and
  // the centre in the program's pixels, `scale_` root pixels each).
  ::testing::AssertionResult PullAndHang(Pet& pet, int steps);
  Sample Take(Window pet);
  Picture Capture() { return server_->Shoot(); }
  // Runs xdotool with these arguments for the pointer (a failure if it fails).
  void Xdo(const std::vector<std::string>& args);
  // Waits until the screen equals the reference everywhere (clients redraw
  // after exposures); false with the count of differing pixels otherwise.
  bool ScreenBecomesReference(int timeoutMs, int& differing);
  const std::string& dir() const { return dir_; }
  // A rectangle of the program's screen on the root: the pets started after
  // these are set see a screen `scale_` times smaller that starts at `origin_`.
  Rect ToRoot(const Rect& program) const {
    return {origin_.x + scale_ * program.x, origin_.y + scale_ * program.y, scale_ * program.w,
            scale_ * program.h};
  }
  int scale_ = 1;
  Rect origin_ = {0, 0, 0, 0};

  std::unique_ptr<testkit::XServer> server_;
  Picture reference_;
  std::vector<std::unique_ptr<Pet>> pets_;

 private:
  void StartServer(const testkit::ServerOptions& options);
  void StartLogo();

  Process logo_;
  std::string dir_;  // scratch directory for traces and logs
};

}  // namespace e2e
