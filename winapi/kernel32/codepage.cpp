// CP950 <-> UTF-8 through iconv, one character at a time past any sequence
// that does not convert, so a bad byte costs one '?' and never the rest.
#include "kernel32/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace winapi {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in) {
  // ASCII reads the same in both: no converter to load (it costs memory).
  bool ascii = true;
  for (char c : in) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(in);
  std::string out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: keep ASCII, mark the rest.
    for (char c : in) out += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    return out;
  }
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[256];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a cut sequence at the end): skip one byte.
      out += '?';
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) { return Convert("UTF-8", "CP950", ansi); }
std::string Utf8ToAnsi(std::string_view utf8) { return Convert("CP950", "UTF-8", utf8); }

}  // namespace winapi
