// The trace's JSON lines, one per event, as every host writes them:
// {"t":T,"ev":"NAME",FIELD:VALUE...}. Start at FormatTraceLine.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host.h"

namespace winapi {

// Replaces `line` with the event's line, without the newline. Strings have
// quotes and backslashes escaped, and control characters written as n, r, t
// or u00XX after a backslash; other bytes (UTF-8) stay as they are. Once
// `line` has grown to its size this allocates nothing.
void FormatTraceLine(std::string& line, uint64_t t, const char* event,
                     std::initializer_list<TraceField> fields);

}  // namespace winapi
