// The program's own pseudo-random generator, the same on every build (never the
// C library's rand): seed = seed * 214013 + 2531011 (mod 2^32), result = bits 16..30.
#pragma once

// Starts the sequence anew from seed.
void RandomSeed(unsigned int seed);

// Advances the seed and returns the next number, 0 .. 32767.
int RandomNext();
