// lstr* and wsprintfA. wsprintfA follows Windows: %c %d %i %u %x %X %s %%
// with the flags '-', '0', '#', a width and a precision; "l" and "h" sizes
// (long is 32 bits there, as LONG and DWORD are here); at most 1024 bytes out.
#include <cstdint>
#include <cstring>

#include "windows.h"

// A null destination or source returns null without copying; otherwise the result is strcpy's,
// which is dst.
LPSTR WINAPI lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  return std::strcpy(dst, src);
}

// maxChars counts the terminator, so at most maxChars - 1 bytes are copied and dst is always
// terminated: "abcdef" with 4 gives "abc". With a null pointer or maxChars <= 0, dst is left
// untouched and returned.
LPSTR WINAPI lstrcpynA(LPSTR dst, LPCSTR src, int maxChars) {
  if (!dst || !src || maxChars <= 0) return dst;
  int i = 0;
  for (; i < maxChars - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = '\0';
  return dst;
}

LPSTR WINAPI lstrcatA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  return std::strcat(dst, src);
}

int WINAPI lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// A null pointer compares as the empty string; strcmp's result is folded to -1, 0 or 1.
int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) {
  int r = std::strcmp(a ? a : "", b ? b : "");
  return (r > 0) - (r < 0);
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  // Only ASCII A-Z fold to lower case. Bytes compare as unsigned, so bytes above 0x7F sort after
  // ASCII. If b ends first, its 0 differs from a's byte and the loop stops there.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  while (*p && lower(*p) == lower(*q)) ++p, ++q;
  int r = lower(*p) - lower(*q);
  return (r > 0) - (r < 0);
}

namespace {

constexpr int kMaxOutput = 1024;  // bytes, the terminator included

// Writes straight into the caller's buffer. full() keeps one byte back for the terminator, so at
// most 1023 characters land; put() drops anything past that.
struct Out {
  char* dst;
  int length = 0;
  bool full() const { return length >= kMaxOutput - 1; }
  void put(char c) {
    if (!full()) dst[length++] = c;
  }
  void repeat(char c, int n) {
    for (int i = 0; i < n; ++i) put(c);
  }
};

struct Conversion {
  bool left = false, zero = false, alternate = false;
  int width = 0;
  // -1 means no precision was given. An explicit ".0" gives 0, which is a different case.
  int precision = -1;
};

// Writes `text` (n bytes) padded to the width.
void PutField(Out& out, const Conversion& conv, const char* text, int n, const char* prefix = "",
              bool zeroPadAllowed = false) {
  // Space padding goes before the prefix and zero padding after it, and '-' overrides '0'. For
  // example, %05d of -42 has text "42" and prefix "-", so pad is 5 - 2 - 1 = 2, giving "-0042".
  int prefixLength = static_cast<int>(std::strlen(prefix));
  int pad = conv.width - n - prefixLength;
  if (pad < 0) pad = 0;
  bool zeroPad = zeroPadAllowed && conv.zero && !conv.left;
  if (!conv.left && !zeroPad) out.repeat(' ', pad);
  for (int i = 0; i < prefixLength; ++i) out.put(prefix[i]);
  if (zeroPad) out.repeat('0', pad);
  for (int i = 0; i < n; ++i) out.put(text[i]);
  if (conv.left) out.repeat(' ', pad);
}

void PutNumber(Out& out, const Conversion& conv, uint64_t magnitude, bool negative, int base,
               bool upper) {
  char digits[32];
  int n = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // A do-while, so that zero still yields the digit "0". Digits come out least significant first
  // and are reversed below.
  do {
    digits[n++] = set[magnitude % base];
    magnitude /= base;
  } while (magnitude);
  char text[48];
  int length = 0;
  // Precision adds leading zeros up to that many digits. At most 20 zeros are added, so the zeros
  // plus the at most 20 digits of a 64-bit value fit in text.
  for (int i = n; i < conv.precision && length < 20; ++i) text[length++] = '0';
  while (n) text[length++] = digits[--n];
  // '#' adds 0x or 0X only to hex conversions. An explicit precision turns off the '0' flag's zero
  // padding, as the last argument shows.
  const char* prefix = negative ? "-" : (conv.alternate && base == 16) ? (upper ? "0X" : "0x") : "";
  PutField(out, conv, text, length, prefix, conv.precision < 0);
}

}  // namespace

// Returns -1 for a null dst or format. Otherwise it returns the bytes written, terminator
// excluded. Formatting stops once the buffer cap is reached.
int WINAPI wvsprintfA(LPSTR dst, LPCSTR format, va_list args) {
  if (!dst || !format) return -1;
  Out out{dst};
  for (const char* f = format; *f && !out.full(); ++f) {
    if (*f != '%') {
      out.put(*f);
      continue;
    }
    ++f;
    if (*f == '%') {
      out.put('%');
      continue;
    }
    Conversion conv;
    // Flags may come in any order and repeat before the width.
    for (;; ++f) {
      if (*f == '-') conv.left = true;
      else if (*f == '0') conv.zero = true;
      else if (*f == '#') conv.alternate = true;
      else break;
    }
    while (*f >= '0' && *f <= '9' && conv.width < 1000) conv.width = conv.width * 10 + (*f++ - '0');
    while (*f >= '0' && *f <= '9') ++f;  // absurd widths are capped
    if (*f == '.') {
      ++f;
      conv.precision = 0;
      while (*f >= '0' && *f <= '9' && conv.precision < 1000)
        conv.precision = conv.precision * 10 + (*f++ - '0');
      while (*f >= '0' && *f <= '9') ++f;
    }
    // "I64" reads a 64-bit argument. "l" and "h" are only skipped, because both arrive as 32-bit
    // ints.
    bool wide64 = false;
    if (*f == 'l' || *f == 'h') {
      ++f;  // long and short both travel as 32-bit ints
    } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
      wide64 = true;
      f += 3;
    }
    switch (*f) {
      case 'c': {
        // A char travels through varargs promoted to int.
        char c = static_cast<char>(va_arg(args, int));
        PutField(out, conv, &c, 1);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        int n = 0;
        while (s[n] && (conv.precision < 0 || n < conv.precision)) ++n;
        PutField(out, conv, s, n);
        break;
      }
      case 'd':
      case 'i': {
        // A 32-bit int is sign-extended into v, so %d of -42 still comes out as -42.
        int64_t v = wide64 ? va_arg(args, int64_t) : va_arg(args, int);
        bool negative = v < 0;
        // The magnitude is negated as unsigned, so the most negative 64-bit value needs no signed
        // overflow.
        uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        PutNumber(out, conv, magnitude, negative, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t v = wide64 ? va_arg(args, uint64_t) : va_arg(args, unsigned int);
        PutNumber(out, conv, v, false, *f == 'u' ? 10 : 16, *f == 'X');
        break;
      }
      case '\0':
        // Backing up leaves the loop's ++f on the terminator, so the loop ends instead of reading
        // past it.
        --f;  // a lone '%' at the end: stop
        break;
      default:
        out.put(*f);  // unknown conversions print their letter, as Windows does
        break;
    }
  }
  // out.length is at most 1023, so the terminator still falls inside the 1024 bytes.
  dst[out.length] = '\0';
  return out.length;
}

int WINAPIV wsprintfA(LPSTR dst, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(dst, format, args);
  va_end(args);
  return n;
}
