// The trace's JSON lines (trace.cpp): the exact text of a line, strings that
// need escaping read back unchanged by a JSON parser, and a reused line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "trace.h"

namespace winapi {
namespace {

TEST(TraceLine, FieldsFollowTimeAndEventInOrder) {
  std::string line;
  FormatTraceLine(line, 0, "start", {});
  EXPECT_EQ(line, R"({"t":0,"ev":"start"})");
  FormatTraceLine(line, 3600000123ull, "exit", {{"code", -1}, {"gdiObjects", 3}});
  EXPECT_EQ(line, R"({"t":3600000123,"ev":"exit","code":-1,"gdiObjects":3})");
  FormatTraceLine(line, 7, "frame", {{"name", "WALK3"}});
  EXPECT_EQ(line, R"({"t":7,"ev":"frame","name":"WALK3"})");  // the last line replaced
}

TEST(TraceLine, EveryStringReadsBackAsItWas) {
  const struct {
    std::string text;
    const char* written;  // how it stands in the line
  } cases[] = {
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\b\\web.exe", R"("C:\\b\\web.exe")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("\x01\x1f", 2) + std::string(1, '\0'), R"("\u0001\u001f\u0000")"},
      {"Rusko說", "\"Rusko說\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    std::string line;
    FormatTraceLine(line, 1, "messageBox", {{"text", std::string_view(c.text)}});
    EXPECT_EQ(line, std::string(R"({"t":1,"ev":"messageBox","text":)") + c.written + "}");
    const nlohmann::json parsed = nlohmann::json::parse(line);
    EXPECT_EQ(parsed["text"].get<std::string>(), c.text);
  }
}

}  // namespace
}  // namespace winapi
