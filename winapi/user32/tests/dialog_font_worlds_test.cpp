// MYDIALOG on machines with other fonts than this one. Each world is a
// fontconfig configuration (FONTCONFIG_FILE): this machine's own; without AR
// PL UMing; without any Chinese face; with only a face of absurd figures; with
// no face at all; with faces that broke after fontconfig read them. A child
// process opens the dialog under it and reports its rectangles, the font
// figures at a range of sizes, the face each character came from and a PNG
// of the dialog (build/native/font-worlds/TEST/WORLD/dialog.png); the tests
// compare that with this machine's own world. Start at Worlds, then the TESTs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "gdi32/font.h"
#include "testkit/picture.h"
#include "gdi32/font_faces.h"
#include "user32/dlg_internal.h"
#include "user32/tests/test_window.h"
#include "user32/tests/program_like_dialog.h"
#include "user32/tests/timed_probes.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kDesignFace = "AR PL UMing TW";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core
constexpr int kScreenW = 800, kScreenH = 600;

// What a world's characters must come from: the design's face, a face other
// than it, or none (a box).
enum class From { kDesign, kAnother, kNone, kDejaVuSans };

struct World {
  const char* slug;  // its folder under build/native/font-worlds
  // The configuration's text for a world in `dir` ("" keeps this machine's own).
  std::function<std::string(const fs::path& dir)> config;
  // Font files the configuration lists, made before fontconfig starts.
  std::function<void(const fs::path& fonts)> makeFonts;
  // Done to those files once fontconfig has read them.
  std::function<void(const fs::path& fonts)> breakFonts;
  From main, chinese, latin;
  int offered;  // faces fontconfig offers for 細明體; -1: any number
  bool offeredOpen;
};

// ---- Font files and configurations ------------------------------------------

std::vector<char> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
void WriteFile(const fs::path& p, const std::vector<char>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);  // in place: the folder's time stays
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
uint32_t Be32(const std::vector<char>& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b.at(at + i));
  return v;
}
// The table directory entry of `tag` in an SFNT file, or 0.
size_t TableEntry(const std::vector<char>& b, const char* tag) {
  unsigned tables = static_cast<uint8_t>(b.at(4)) << 8 | static_cast<uint8_t>(b.at(5));
  for (size_t i = 0, at = 12; i < tables; ++i, at += 16)
    if (std::equal(tag, tag + 4, b.begin() + static_cast<ptrdiff_t>(at))) return at;
  return 0;
}
// DejaVu Sans whose OS/2 Windows ascent and descent span more than four ems,
// as some mathematics faces' do.
void MakeTallFace(const fs::path& fonts) {
  std::vector<char> b = ReadFile(kDejaVuSans);
  ASSERT_GT(b.size(), 1000u) << kDejaVuSans << " is missing (fonts-dejavu-core)";
  size_t entry = TableEntry(b, "OS/2");
  ASSERT_NE(entry, 0u);
  size_t os2 = Be32(b, entry + 8);
  auto put16 = [&](size_t at, unsigned v) {
    b.at(at) = static_cast<char>(v >> 8), b.at(at + 1) = static_cast<char>(v);
  };
  put16(os2 + 74, 6000);  // usWinAscent, of 2048 units to the em
  put16(os2 + 76, 3000);  // usWinDescent
  WriteFile(fonts / "tall.ttf", b);
}
// Three good copies of DejaVu Sans, for fontconfig to read ...
void MakeThreeFaces(const fs::path& fonts) {
  for (const char* name : {"empty.ttf", "nomap.ttf", "noise.ttf"}) fs::copy_file(kDejaVuSans, fonts / name);
}
// ... and then broken under it: emptied; its character map renamed away,
// with its glyph names (from which FreeType would make a map of its own);
// its bytes overwritten with noise.
void BreakThreeFaces(const fs::path& fonts) {
  WriteFile(fonts / "empty.ttf", {});
  std::vector<char> b = ReadFile(fonts / "nomap.ttf");
  for (const char* table : {"cmap", "post"})
    if (size_t entry = TableEntry(b, table)) b[entry] = 'x';
  WriteFile(fonts / "nomap.ttf", b);
  b = ReadFile(fonts / "noise.ttf");
  uint32_t seed = 12345;
  for (char& c : b) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  WriteFile(fonts / "noise.ttf", b);
}

std::string Header() {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
}
// This machine's configuration, less the faces that match the patterns.
std::string MachineLess(const std::vector<std::pair<const char*, const char*>>& patterns) {
  std::string s =
      Header() + "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n  <selectfont><rejectfont>\n";
  for (auto [element, value] : patterns)
    s += std::string("    <pattern><patelt name=\"") + element + "\"><string>" + value +
         "</string></patelt></pattern>\n";
  return s + "  </rejectfont></selectfont>\n</fontconfig>\n";
}
// Only the faces in the world's own folder, with a cache folder of its own.
std::string OnlyOwnFonts(const fs::path& dir) {
  return Header() + "  <dir>" + (dir / "fonts").string() + "</dir>\n  <cachedir>" + (dir / "cache").string() +
         "</cachedir>\n</fontconfig>\n";
}

const std::vector<World>& Worlds() {
  static const std::vector<World> worlds = {
      {"machine", [](const fs::path&) { return std::string(); }, nullptr, nullptr,  //
       From::kDesign, From::kDesign, From::kDesign, -1, true},
      {"without-uming",
       [](const fs::path&) {
         return MachineLess({{"family", "AR PL UMing TW"},
                             {"family", "AR PL UMing TW MBE"},
                             {"family", "AR PL UMing HK"},
                             {"family", "AR PL UMing CN"}});
       },
       nullptr, nullptr, From::kAnother, From::kAnother, From::kAnother, -1, true},
      {"without-chinese",
       [](const fs::path&) {
         return MachineLess({{"lang", "zh-tw"},
                             {"lang", "zh-hk"},
                             {"lang", "zh-cn"},
                             {"lang", "zh-sg"},
                             {"lang", "ja"},
                             {"lang", "ko"}});
       },
       nullptr, nullptr, From::kAnother, From::kNone, From::kAnother, -1, true},
      {"only-tall-face", OnlyOwnFonts, MakeTallFace, nullptr,  //
       From::kNone, From::kNone, From::kDejaVuSans, 1, true},
      {"no-faces", OnlyOwnFonts, nullptr, nullptr, From::kNone, From::kNone, From::kNone, 0, false},
      {"broken-faces", OnlyOwnFonts, MakeThreeFaces, BreakThreeFaces,  //
       From::kNone, From::kNone, From::kNone, 3, false},
  };
  return worlds;
}

// A folder per test and world: ctest runs the tests side by side.
fs::path WorldDir(const World& w) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return fs::path(KIBBO_BINARY_DIR) / "font-worlds" / (test ? test->name() : "none") / w.slug;
}

// ---- The child: the dialog in one world ---------------------------------------

using probes::ProgramLikeProc;

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80)
    s += static_cast<char>(c);
  else if (c < 0x800)
    s += static_cast<char>(0xc0 | c >> 6), s += static_cast<char>(0x80 | (c & 0x3f));
  else if (c < 0x10000)
    s += static_cast<char>(0xe0 | c >> 12), s += static_cast<char>(0x80 | (c >> 6 & 0x3f)),
        s += static_cast<char>(0x80 | (c & 0x3f));
  else
    s += static_cast<char>(0xf0 | c >> 18), s += static_cast<char>(0x80 | (c >> 12 & 0x3f)),
        s += static_cast<char>(0x80 | (c >> 6 & 0x3f)), s += static_cast<char>(0x80 | (c & 0x3f));
  return s;
}

bool WriteDialogPng(const RECT& r, const fs::path& path) {
  testkit::Picture pic(r.right - r.left, r.bottom - r.top);
  uint8_t c[3];
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) sim::ScreenRgb(r.left + x, r.top + y, c), pic.Set(x, y, testkit::Rgb(c[0], c[1], c[2]));
  return pic.SavePng(path);
}

// Runs in the child: makes the world, opens MYDIALOG in it and writes
// report.json and dialog.png into the world's folder, then ends the process.
[[noreturn]] void ReportWorld(const World& w) {
  alarm(120);  // a hang ends the child, and the case fails
  fs::path dir = WorldDir(w);
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "fonts");
  if (w.makeFonts) w.makeFonts(dir / "fonts");
  std::string config = w.config(dir);
  if (config.empty()) {
    unsetenv("FONTCONFIG_FILE");
  } else {
    std::ofstream(dir / "fonts.conf") << config;
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  }
  if (w.breakFonts) {
    if (!winapi::gdi::faces::Libraries() || !winapi::gdi::faces::Text().FcInit()) std::_Exit(2);
    w.breakFonts(dir / "fonts");
  }

  json report;
  ResetWithClass(R"({"width": 800, "height": 600})");
  probes::Pending().clear();
  probes::At(100, [&] {
    HWND dialog = probes::ShowingDialog();
    RECT d;
    GetWindowRect(dialog, &d);
    report["dialog"] = {d.left, d.top, d.right - d.left, d.bottom - d.top};
    const winapi::gdi::Font* font = winapi::DialogStateOf(dialog)->font;
    report["family"] = winapi::gdi::FontFamily(font);
    for (HWND c : winapi::OwnWindow(dialog)->children) {
      RECT r;
      GetWindowRect(c, &r);
      report["controls"].push_back(
          {GetDlgCtrlID(c), r.left - d.left, r.top - d.top, r.right - r.left, r.bottom - r.top});
      std::u32string text = winapi::ControlText(c);
      std::string utf8;
      for (char32_t ch : text) {
        utf8 += Utf8(ch);
        if (ch != U' ') report["glyphs"][Utf8(ch)] = winapi::gdi::GlyphFamily(font, ch);
      }
      report["labels"].push_back({{"text", utf8}, {"width", winapi::gdi::MeasureText(font, text)}});
    }
    report["png"] = WriteDialogPng(d, dir / "dialog.png");
    EndDialog(dialog, 1);
  });
  DialogBoxParamA(nullptr, "MYDIALOG", GetDesktopWindow(), ProgramLikeProc, 0);

  // The figures the dialog's and the message boxes' faces are laid out in.
  for (const char* face : {"細明體", "新細明體"})
    for (int em = 6; em <= 24; ++em)
      for (int weight : {0, 700}) {
        const winapi::gdi::Font* font = winapi::gdi::FindFont(face, em, weight);
        winapi::gdi::FontMetrics m = winapi::gdi::GetFontMetrics(font);
        int bx, by;
        winapi::gdi::DialogBaseUnits(font, bx, by);
        report["figures"].push_back(
            {face, em, weight, m.ascent, m.descent, m.height, m.averageWidth, bx, by, winapi::gdi::FontFamily(font)});
      }
  // Last, as opening them fills the table of open faces: what fontconfig offers.
  report["offered"] = json::array();
  for (const auto& c : winapi::gdi::faces::CandidatesFor("細明體"))
    report["offered"].push_back({{"family", c.family}, {"opens", winapi::gdi::faces::OpenFace(c, 11) != nullptr}});
  std::ofstream(dir / "report.json") << report.dump(1);
  std::_Exit(0);
}

// ---- The parent: the worlds' reports --------------------------------------------

json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in, nullptr, false);  // discarded (not an object) when missing or cut short
}

// Every world's report and dialog picture, each made by a child process once
// per run (in the folder of the test that asked first).
std::vector<testkit::Picture>& DialogPictures() {
  static auto* pictures = new std::vector<testkit::Picture>;
  return *pictures;
}
const std::vector<json>& Reports() {
  static std::vector<json>* made = nullptr;
  if (made) return *made;
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: fontconfig reads the world's file
  auto* reports = new std::vector<json>;
  for (const World& w : Worlds()) {
    EXPECT_EXIT(ReportWorld(w), ::testing::ExitedWithCode(0), "") << "the world " << w.slug;
    reports->push_back(ReadJson(WorldDir(w) / "report.json"));
    DialogPictures().push_back(testkit::LoadPng(WorldDir(w) / "dialog.png"));
  }
  made = reports;
  return *made;
}

// The report of world `i`, or a failure when it has none.
const json* Report(size_t i) {
  const json& r = Reports().at(i);
  if (!r.is_object() || !r.contains("dialog") || !r.contains("figures")) {
    ADD_FAILURE() << "no report from the world " << Worlds()[i].slug;
    return nullptr;
  }
  return &r;
}

bool IsUMing(const std::string& family) { return family.rfind("AR PL UMing", 0) == 0; }
void ExpectFrom(From from, const std::string& family, const std::string& what) {
  switch (from) {
    case From::kDesign:
      EXPECT_EQ(family, kDesignFace) << what;
      break;
    case From::kAnother:
      EXPECT_TRUE(!family.empty() && !IsUMing(family))
          << what << ": \"" << family << "\", not from a face besides AR PL UMing (fonts-wqy-microhei has them)";
      break;
    case From::kNone:
      EXPECT_EQ(family, "") << what;
      break;
    case From::kDejaVuSans:
      EXPECT_EQ(family, "DejaVu Sans") << what;
      break;
  }
}
bool IsLatin(const std::string& utf8) { return utf8.size() == 1 && std::isalnum(static_cast<unsigned char>(utf8[0])); }

// ---- The dialog's picture -----------------------------------------------------------

using testkit::Picture;
using Box = testkit::Rect;

// Black text on the light face: anything this dark is ink.
bool Ink(const Picture& pic, int x, int y) {
  if (!pic.Whole().Contains(x, y)) return false;
  const uint32_t c = pic.At(x, y);
  return std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) < 110;
}

// The ink inside `area`, in pieces that touch (8 neighbours); the pieces
// that are one-pixel outlines of a rectangle with nothing inside.
std::vector<Box> HollowBoxes(const Picture& pic, Box area) {
  std::vector<Box> found;
  std::vector<bool> seen(static_cast<size_t>(pic.width) * pic.height);
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      if (!Ink(pic, x, y) || seen[static_cast<size_t>(y) * pic.width + x]) continue;
      int x0 = x, y0 = y, x1 = x, y1 = y, count = 0;
      std::vector<std::pair<int, int>> stack{{x, y}};
      seen[static_cast<size_t>(y) * pic.width + x] = true;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        ++count;
        x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = px + dx, ny = py + dy;
            if (!area.Contains(nx, ny) || !Ink(pic, nx, ny) || seen[static_cast<size_t>(ny) * pic.width + nx]) continue;
            seen[static_cast<size_t>(ny) * pic.width + nx] = true;
            stack.push_back({nx, ny});
          }
      }
      int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
      if (bw < 3 || bh < 3 || count != 2 * (bw + bh) - 4) continue;  // an outline has exactly that many pixels
      bool outline = true;
      for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) {
          bool edge = i == x0 || i == x1 || j == y0 || j == y1;
          outline = outline && Ink(pic, i, j) == edge;
        }
      if (outline) found.push_back({x0, y0, bw, bh});
    }
  return found;
}

Box ControlBox(const json& report, int id) {
  for (const json& c : report["controls"])
    if (c[0] == id) return {c[1], c[2], c[3], c[4]};
  ADD_FAILURE() << "no control " << id;
  return {0, 0, 0, 0};
}

// ---- The tests ------------------------------------------------------------------------

// The dialog's window and every control sit where they do with the design's
// face, in every world; so do the figures of the dialog's and the message
// boxes' faces at every size from 6 to 24 pixels, plain and bold.
TEST(FontWorldsDeathTest, TheDialogKeepsItsDesignedSizeWithoutTheDesignsFace) {
  const json* machine = Report(0);
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ((*machine)["family"], kDesignFace) << "fonts-arphic-uming is not installed";
  for (const json& f : (*machine)["figures"]) EXPECT_EQ(f[9], kDesignFace) << f.dump() << ": measured from the face";
  for (size_t i = 1; i < Worlds().size(); ++i) {
    SCOPED_TRACE(Worlds()[i].slug);
    const json* r = Report(i);
    if (!r) continue;
    EXPECT_EQ((*r)["dialog"], (*machine)["dialog"]);
    EXPECT_EQ((*r)["controls"], (*machine)["controls"]);
    ASSERT_EQ((*r)["figures"].size(), (*machine)["figures"].size());
    for (size_t k = 0; k < (*r)["figures"].size(); ++k) {
      json mine = (*r)["figures"][k], design = (*machine)["figures"][k];
      mine.erase(9), design.erase(9);  // the face that drew them may differ, not the figures
      EXPECT_EQ(mine, design);
    }
  }
  const json& d = (*machine)["dialog"];
  EXPECT_LE(d[2].get<int>(), kScreenW);
  EXPECT_LE(d[1].get<int>() + d[3].get<int>(), kScreenH) << "the whole dialog fits on the screen";
}

// Each character comes from the face each world should draw it with: the
// design's face; another Chinese face when it is hidden (fonts-wqy-microhei);
// a box when no face has it; Latin letters from any face that has them,
// even one whose figures are unfit to lay the dialog out in. fontconfig
// offered what the world holds; faces broken under it are never used.
TEST(FontWorldsDeathTest, EachCharacterComesFromAFaceThatHasItOrIsABox) {
  for (size_t i = 0; i < Worlds().size(); ++i) {
    const World& w = Worlds()[i];
    SCOPED_TRACE(w.slug);
    const json* r = Report(i);
    if (!r) continue;
    ExpectFrom(w.main, (*r)["family"], "the main face");
    ASSERT_GT((*r)["glyphs"].size(), 20u);
    for (auto& [ch, family] : (*r)["glyphs"].items()) {
      if (IsLatin(ch))
        ExpectFrom(w.latin, family, "'" + ch + "'");
      else if (static_cast<uint8_t>(ch[0]) >= 0xe0)
        ExpectFrom(w.chinese, family, ch);
    }
    if (w.offered < 0) continue;
    EXPECT_EQ((*r)["offered"].size(), static_cast<size_t>(w.offered));
    for (const json& o : (*r)["offered"]) EXPECT_EQ(o["opens"], w.offeredOpen) << o.dump();
  }
}

// The dialog's picture in each world: every text shows ink, all of it inside
// its control; each character that no face has is a hollow box the size of
// the design's character cell (spaces stay blank), and where a face has the
// character, no box shows.
TEST(FontWorldsDeathTest, ThePictureShowsTextOrTidyBoxesInsideTheControls) {
  for (size_t i = 0; i < Worlds().size(); ++i) {
    const World& w = Worlds()[i];
    SCOPED_TRACE(w.slug);
    const json* r = Report(i);
    if (!r) continue;
    const Picture& pic = DialogPictures().at(i);
    ASSERT_EQ(pic.width, (*r)["dialog"][2].get<int>()) << "dialog.png";
    ASSERT_EQ(pic.height, (*r)["dialog"][3].get<int>());
    std::vector<Box> controls, texts;
    for (const json& c : (*r)["controls"]) {
      Box b{c[1], c[2], c[3], c[4]};
      controls.push_back(b);
      int id = c[0];
      if (id == -1 && b.h < 30) texts.push_back(b);                                         // the static lines
      if (id == 101 || id == 102) texts.push_back({b.x + 5, b.y + 5, b.w - 10, b.h - 10});  // inside the bevel
      if (id == 100 || id == 104) texts.push_back({b.x + 17, b.y, b.w - 17, b.h});          // past the square
    }
    ASSERT_EQ(texts.size(), 8u);
    for (const Box& t : texts) {
      int ink = 0;
      for (int y = t.y; y < t.y + t.h; ++y)
        for (int x = t.x; x < t.x + t.w; ++x) ink += Ink(pic, x, y);
      EXPECT_GT(ink, 25) << "text at " << t.x << "," << t.y;
    }
    Box logo = ControlBox(*r, 103);
    controls.push_back({logo.x + logo.w / 2 - 80, logo.y + logo.h / 2 - 25, 160, 50});  // the logo overhangs
    int stray = 0;
    for (int y = 5; y < pic.height - 5; ++y)
      for (int x = 5; x < pic.width - 5; ++x) {
        bool inside = false;
        for (const Box& b : controls) inside = inside || b.Contains(x, y);
        stray += !inside && Ink(pic, x, y);
      }
    EXPECT_EQ(stray, 0) << "ink between the controls";

    // Boxes, one for each character drawn as one, in every label that fits
    // its control (the long greeting line is cut off in every world).
    int labelsChecked = 0, boxesSeen = 0;
    for (size_t k = 0; k < (*r)["controls"].size(); ++k) {
      const json& c = (*r)["controls"][k];
      const json& label = (*r)["labels"][k];
      int id = c[0];
      Box b{c[1], c[2], c[3], c[4]};
      if (id == 101 || id == 102) b = {b.x + 4, b.y + 4, b.w - 8, b.h - 8};  // within the focus rectangle
      if (id == 100 || id == 104) b = {b.x + 17, b.y, b.w - 17, b.h};
      if (id == 103 || label["text"] == "" || label["width"].get<int>() + 2 > b.w) continue;
      SCOPED_TRACE(label["text"].get<std::string>());
      size_t expected = 0;
      std::string text = label["text"];
      for (size_t at = 0; at < text.size();) {
        size_t n = static_cast<uint8_t>(text[at]) >= 0xf0   ? 4
                   : static_cast<uint8_t>(text[at]) >= 0xe0 ? 3
                   : static_cast<uint8_t>(text[at]) >= 0xc0 ? 2
                                                            : 1;
        std::string ch = text.substr(at, n);
        at += n;
        expected += ch != " " && (*r)["glyphs"].value(ch, std::string("?")) == "";
      }
      std::vector<Box> boxes = HollowBoxes(pic, b);
      EXPECT_EQ(boxes.size(), expected);
      for (const Box& box : boxes) {
        EXPECT_EQ(box.h, 12 - 2) << "a line of 12 pixels, less a pixel at the top and bottom";
        EXPECT_TRUE(box.w == 11 - 2 || box.w == 6 - 2)
            << box.w << ": an em of 11 or half of it, less a pixel each side";
      }
      ++labelsChecked;
      boxesSeen += static_cast<int>(boxes.size());
    }
    EXPECT_EQ(labelsChecked, 7) << "every label but the greeting line's";
    if (w.chinese == From::kNone)
      EXPECT_GE(boxesSeen, 20);
    else
      EXPECT_EQ(boxesSeen, 0);
  }
}

}  // namespace
