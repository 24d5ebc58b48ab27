// The sprites tests count allocations (frame nodes made and freed): the
// replacement operators of app/tests/counting_new.h live in this file.
#define KIBBO_COUNTING_NEW_OPERATORS
#include "app/tests/counting_new.h"
