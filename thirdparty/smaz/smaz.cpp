#include "smaz.h"

#include <cstring>

namespace {

// The codebook: code i stands for entry i.
const char *const codebook[254] = {
	" ", "the", "e", "t", "a", "of", "o", "and", "i", "n", "s", "e ", "r", " th",
	" t", "in", "he", "th", "h", "he ", "to", "\r\n", "l", "s ", "d", " a", "an",
	"er", "c", " o", "d ", "on", " of", "re", "of ", "t ", ", ", "is", "u", "at",
	"   ", "n ", "or", "which", "f", "m", "as", "it", "that", "\n", "was", "en",
	"  ", " w", "es", " an", " i", "\r", "f ", "g", "p", "nd", " s", "nd ", "ed ",
	"w", "ed", "http://", "for", "te", "ing", "y ", "The", " c", "ti", "r ", "his",
	"st", " in", "ar", "nt", ",", " to", "y", "ng", " h", "with", "le", "al", "to ",
	"b", "ou", "be", "were", " b", "se", "o ", "ent", "ha", "ng ", "their", "\"",
	"hi", "from", " f", "in ", "de", "ion", "me", "v", ".", "ve", "all", "re ",
	"ri", "ro", "is ", "co", "f t", "are", "ea", ". ", "her", " m", "er ", " p",
	"es ", "by", "they", "di", "ra", "ic", "not", "s, ", "d t", "at ", "ce", "la",
	"h ", "ne", "as ", "tio", "on ", "n t", "io", "we", " a ", "om", ", a", "s o",
	"ur", "li", "ll", "ch", "had", "this", "e t", "g ", "e\r\n", " wh", "ere",
	" co", "e o", "a ", "us", " d", "ss", "\n\r\n", "\r\n\r", "=\"", " be", " e",
	"s a", "ma", "one", "t t", "or ", "but", "el", "so", "l ", "e s", "s,", "no",
	"ter", " wa", "iv", "ho", "e a", " r", "hat", "s t", "ns", "ch ", "wh", "tr",
	"ut", "/", "have", "ly ", "ta", " ha", " on", "tha", "-", " l", "ati", "en ",
	"pe", " re", "there", "ass", "si", " fo", "wa", "ec", "our", "who", "its", "z",
	"fo", "rs", ">", "ot", "un", "<", "im", "th ", "nc", "ate", "><", "ver", "ad",
	" we", "ly", "ee", " n", "id", " cl", "ac", "il", "</", "rt", " wi", "div",
	"e, ", " it", "whi", " ma", "ge", "x", "e c", "men", ".com"
};

constexpr int LONGEST_ENTRY = 7;
constexpr int VERBATIM_BYTE = 254;
constexpr int VERBATIM_RUN = 255;
constexpr int LONGEST_RUN = 256;

// The codes of the entries, grouped by their first byte, so that a lookup
// scans only the few entries that can match.
struct CodebookIndex {
	unsigned char codes[254];
	int start[257];

	CodebookIndex() {
		int counts[256] = {};
		for (const char *entry : codebook) {
			counts[(unsigned char)entry[0]]++;
		}
		start[0] = 0;
		for (int c = 0; c < 256; c++) {
			start[c + 1] = start[c] + counts[c];
		}
		int fill[256];
		for (int c = 0; c < 256; c++) {
			fill[c] = start[c];
		}
		for (int code = 0; code < 254; code++) {
			codes[fill[(unsigned char)codebook[code][0]]++] = (unsigned char)code;
		}
	}

	// The code of the entry that is exactly the p_len bytes at p_in, or -1.
	int find(const char *p_in, int p_len) const {
		const unsigned char first = (unsigned char)p_in[0];
		for (int i = start[first]; i < start[first + 1]; i++) {
			const char *entry = codebook[codes[i]];
			if ((int)strlen(entry) == p_len && memcmp(entry, p_in, p_len) == 0) {
				return codes[i];
			}
		}
		return -1;
	}
};

const CodebookIndex &codebook_index() {
	static const CodebookIndex index;
	return index;
}

} // namespace

int smaz_compress(const char *p_in, int p_in_len, char *p_out, int p_out_len) {
	const CodebookIndex &index = codebook_index();
	int out_pos = 0;
	// Bytes without an entry wait here and go out as one verbatim run.
	char verbatim[LONGEST_RUN];
	int verbatim_len = 0;

	auto flush_verbatim = [&]() -> bool {
		const int needed = verbatim_len == 1 ? 2 : 2 + verbatim_len;
		if (out_pos + needed > p_out_len) {
			return false;
		}
		if (verbatim_len == 1) {
			p_out[out_pos] = (char)VERBATIM_BYTE;
			p_out[out_pos + 1] = verbatim[0];
		} else {
			p_out[out_pos] = (char)VERBATIM_RUN;
			p_out[out_pos + 1] = (char)(verbatim_len - 1);
			memcpy(p_out + out_pos + 2, verbatim, verbatim_len);
		}
		out_pos += needed;
		verbatim_len = 0;
		return true;
	};

	int in_pos = 0;
	while (in_pos < p_in_len) {
		const int remaining = p_in_len - in_pos;
		int code = -1;
		int matched = remaining < LONGEST_ENTRY ? remaining : LONGEST_ENTRY;
		// The longest entry that matches wins.
		for (; matched > 0; matched--) {
			code = index.find(p_in + in_pos, matched);
			if (code >= 0) {
				break;
			}
		}

		if (code >= 0) {
			if (verbatim_len > 0 && !flush_verbatim()) {
				return p_out_len + 1;
			}
			if (out_pos >= p_out_len) {
				return p_out_len + 1;
			}
			p_out[out_pos++] = (char)code;
			in_pos += matched;
		} else {
			verbatim[verbatim_len++] = p_in[in_pos++];
		}

		if (verbatim_len == LONGEST_RUN || (verbatim_len > 0 && in_pos == p_in_len)) {
			if (!flush_verbatim()) {
				return p_out_len + 1;
			}
		}
	}
	return out_pos;
}

int smaz_decompress(const char *p_in, int p_in_len, char *p_out, int p_out_len) {
	const unsigned char *in = (const unsigned char *)p_in;
	int in_pos = 0;
	int out_pos = 0;
	while (in_pos < p_in_len) {
		const int marker = in[in_pos];
		const char *chunk;
		int chunk_len;
		if (marker == VERBATIM_BYTE) {
			if (in_pos + 2 > p_in_len) {
				return -1;
			}
			chunk = p_in + in_pos + 1;
			chunk_len = 1;
			in_pos += 2;
		} else if (marker == VERBATIM_RUN) {
			if (in_pos + 2 > p_in_len) {
				return -1;
			}
			chunk_len = in[in_pos + 1] + 1;
			if (in_pos + 2 + chunk_len > p_in_len) {
				return -1;
			}
			chunk = p_in + in_pos + 2;
			in_pos += 2 + chunk_len;
		} else {
			chunk = codebook[marker];
			chunk_len = (int)strlen(chunk);
			in_pos++;
		}
		if (out_pos + chunk_len > p_out_len) {
			return p_out_len + 1;
		}
		memcpy(p_out + out_pos, chunk, chunk_len);
		out_pos += chunk_len;
	}
	return out_pos;
}
