// The trace's JSON lines (trace.h): numbers through to_chars and strings
// escaped byte by byte, so formatting a line needs no locale and no heap
// once the line has its size.
#include "trace.h"

#include <charconv>
#include <cstdio>

namespace winapi {
namespace {
void AppendNumber(std::string& out, long long n) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
}

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
          out += esc;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}
}  // namespace

void FormatTraceLine(std::string& line, uint64_t t, const char* event,
                     std::initializer_list<TraceField> fields) {
  line.clear();
  line += "{\"t\":";
  AppendNumber(line, static_cast<long long>(t));
  line += ",\"ev\":";
  AppendJsonString(line, event);
  for (const TraceField& f : fields) {
    line += ',';
    AppendJsonString(line, f.name);
    line += ':';
    if (f.isText) AppendJsonString(line, f.text);
    else AppendNumber(line, f.number);
  }
  line += '}';
}

}  // namespace winapi
