#pragma once

// Compression of short English-like texts with the fixed 254-entry smaz
// codebook: each output byte 0 to 253 stands for one codebook entry, 254
// introduces one verbatim byte and 255 a run of 2 to 256 verbatim bytes (the
// next byte holds the run length minus 1). The data format is the library's
// published one, so compressed texts stay readable by other readers of it.
// Only compression and expansion are provided. Standalone: includes no
// engine header.

// Compresses p_in_len bytes into at most p_out_len bytes. Returns the number
// of bytes written, or a value greater than p_out_len when the compressed
// form does not fit (the output is then incomplete).
int smaz_compress(const char *p_in, int p_in_len, char *p_out, int p_out_len);

// Expands p_in_len compressed bytes into at most p_out_len bytes. Returns the
// number of bytes written, a value greater than p_out_len when the expansion
// does not fit, or -1 when the input is malformed (a verbatim marker whose
// bytes run past the end of the input).
int smaz_decompress(const char *p_in, int p_in_len, char *p_out, int p_out_len);
