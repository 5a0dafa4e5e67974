#pragma once

// Block compression in the FastLZ format. A block starts with an instruction
// byte whose top three bits give the level (0: level 1, 1: level 2); every
// instruction is either a run of up to 32 literal bytes or a back-reference
// of at least 3 bytes. Level 1 reaches 8192 bytes back, level 2 up to 73726
// bytes and encodes long matches more compactly.

#ifdef __cplusplus
extern "C" {
#endif

// Compresses p_length bytes of p_input into p_output and returns the number
// of bytes written. The output must hold at least 66 bytes and 5% more than
// the input. Inputs under 64 KiB use level 1, larger ones level 2.
int fastlz_compress(const void *p_input, int p_length, void *p_output);

// The same at a chosen level (1 or 2); any other level gives 0.
int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output);

// Decompresses p_length bytes of p_input into p_output, which holds
// p_maxout bytes, and returns the number of bytes produced. Malformed input
// (a reference before the start, a run past either end) gives 0.
int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout);

#ifdef __cplusplus
}
#endif
