// The compositor tests count allocations (a tick allocates nothing): the
// replacement operators of app/tests/counting_new.h live in this file.
#define KIBBO_COUNTING_NEW_OPERATORS
#include "app/tests/counting_new.h"
