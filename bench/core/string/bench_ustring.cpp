// String against std::u32string doing the same work: building from Latin-1
// and UTF-8 text, and comparing for equality.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const char *LATIN1_WORDS[] = { "position", "velocity", "rotation_degrees", "global_transform", "modulate", "visible", "process_mode", "z_index" };

// Mixed-script UTF-8: ASCII, 2-byte, 3-byte and 4-byte sequences.
const char *UTF8_TEXT = "Ready \xc3\xa9t\xc3\xa9 \xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe4\xb8\x96\xe7\x95\x8c \xf0\x9f\x98\x80 done";

// A minimal UTF-8 decoder for the anchor, without the engine's reports.
void decode_utf8_into(std::u32string &r_out, const char *p_text, size_t p_len) {
	const uint8_t *s = reinterpret_cast<const uint8_t *>(p_text);
	const uint8_t *end = s + p_len;
	while (s < end) {
		uint8_t c = *s;
		if (c < 0x80) {
			r_out.push_back(c);
			s += 1;
		} else if ((c & 0xe0) == 0xc0 && s + 1 < end) {
			r_out.push_back(((c & 0x1f) << 6) | (s[1] & 0x3f));
			s += 2;
		} else if ((c & 0xf0) == 0xe0 && s + 2 < end) {
			r_out.push_back(((c & 0x0f) << 12) | ((s[1] & 0x3f) << 6) | (s[2] & 0x3f));
			s += 3;
		} else if ((c & 0xf8) == 0xf0 && s + 3 < end) {
			r_out.push_back(((c & 0x07) << 18) | ((s[1] & 0x3f) << 12) | ((s[2] & 0x3f) << 6) | (s[3] & 0x3f));
			s += 4;
		} else {
			r_out.push_back(0xfffd);
			s += 1;
		}
	}
}

void append_latin1_engine(benchmark::State &state) {
	for (auto _ : state) {
		String s;
		for (const char *w : LATIN1_WORDS) {
			s += w;
		}
		benchmark::DoNotOptimize(s.ptr());
	}
}

void append_latin1_anchor(benchmark::State &state) {
	for (auto _ : state) {
		std::u32string s;
		for (const char *w : LATIN1_WORDS) {
			const size_t len = strlen(w);
			const size_t old = s.size();
			s.resize(old + len);
			for (size_t i = 0; i < len; i++) {
				s[old + i] = (uint8_t)w[i];
			}
		}
		benchmark::DoNotOptimize(s.data());
	}
}

void from_literal_engine(benchmark::State &state) {
	for (auto _ : state) {
		String s("global_transform");
		benchmark::DoNotOptimize(s.ptr());
	}
}

void from_literal_anchor(benchmark::State &state) {
	for (auto _ : state) {
		const char *w = "global_transform";
		std::u32string s(w, w + strlen(w));
		benchmark::DoNotOptimize(s.data());
	}
}

void append_utf8_engine(benchmark::State &state) {
	const int len = (int)strlen(UTF8_TEXT);
	for (auto _ : state) {
		String s;
		for (int i = 0; i < 8; i++) {
			s.append_utf8(UTF8_TEXT, len);
		}
		benchmark::DoNotOptimize(s.ptr());
	}
}

void append_utf8_anchor(benchmark::State &state) {
	const size_t len = strlen(UTF8_TEXT);
	for (auto _ : state) {
		std::u32string s;
		for (int i = 0; i < 8; i++) {
			decode_utf8_into(s, UTF8_TEXT, len);
		}
		benchmark::DoNotOptimize(s.data());
	}
}

void equal_engine(benchmark::State &state) {
	String a("res://scenes/levels/level_01/player_character.tscn");
	String b = a.substr(0, a.length() - 1) + "n"; // Same text, other buffer.
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
	}
}

void equal_anchor(benchmark::State &state) {
	const char *t = "res://scenes/levels/level_01/player_character.tscn";
	std::u32string a(t, t + strlen(t));
	std::u32string b = a.substr(0, a.size() - 1) + U"n";
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
	}
}

void copy_engine(benchmark::State &state) {
	String a("res://scenes/levels/level_01/player_character.tscn");
	for (auto _ : state) {
		String b = a;
		benchmark::DoNotOptimize(b.ptr());
	}
}

void copy_anchor(benchmark::State &state) {
	const char *t = "res://scenes/levels/level_01/player_character.tscn";
	std::u32string a(t, t + strlen(t));
	for (auto _ : state) {
		std::u32string b = a;
		benchmark::DoNotOptimize(b.data());
	}
}

// Search, ordering, splitting and replacing over a typical resource path and
// a longer text.

const char *PATH_TEXT = "res://scenes/levels/level_01/props/barrel_exploding_large.tscn";
const char *LONG_TEXT = "the quick brown fox jumps over the lazy dog; the five boxing wizards jump quickly; "
						"pack my box with five dozen liquor jugs; sphinx of black quartz, judge my vow";

std::u32string to_u32(const char *p_text) {
	return std::u32string(p_text, p_text + strlen(p_text));
}

void find_engine(benchmark::State &state) {
	String text = LONG_TEXT;
	String needle = "judge";
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find(needle));
	}
}

void find_anchor(benchmark::State &state) {
	std::u32string text = to_u32(LONG_TEXT);
	std::u32string needle = U"judge";
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.find(needle));
	}
}

void less_engine(benchmark::State &state) {
	String a = PATH_TEXT;
	String b = String(PATH_TEXT).replace("large", "small");
	for (auto _ : state) {
		benchmark::DoNotOptimize(a < b);
	}
}

void less_anchor(benchmark::State &state) {
	std::u32string a = to_u32(PATH_TEXT);
	std::u32string b = to_u32(PATH_TEXT);
	b.replace(b.find(U"large"), 5, U"small");
	for (auto _ : state) {
		benchmark::DoNotOptimize(a < b);
	}
}

void split_engine(benchmark::State &state) {
	String text = PATH_TEXT;
	for (auto _ : state) {
		Vector<String> parts = text.split("/");
		benchmark::DoNotOptimize(parts.ptr());
	}
}

void split_anchor(benchmark::State &state) {
	std::u32string text = to_u32(PATH_TEXT);
	for (auto _ : state) {
		std::vector<std::u32string> parts;
		size_t from = 0;
		while (true) {
			size_t at = text.find(U'/', from);
			if (at == std::u32string::npos) {
				parts.push_back(text.substr(from));
				break;
			}
			parts.push_back(text.substr(from, at - from));
			from = at + 1;
		}
		benchmark::DoNotOptimize(parts.data());
	}
}

void replace_engine(benchmark::State &state) {
	String text = LONG_TEXT;
	for (auto _ : state) {
		String r = text.replace("the", "a");
		benchmark::DoNotOptimize(r.ptr());
	}
}

void replace_anchor(benchmark::State &state) {
	std::u32string text = to_u32(LONG_TEXT);
	const std::u32string key = U"the";
	const std::u32string with = U"a";
	for (auto _ : state) {
		std::u32string r;
		r.reserve(text.size());
		size_t from = 0;
		while (true) {
			size_t at = text.find(key, from);
			if (at == std::u32string::npos) {
				r.append(text, from, std::u32string::npos);
				break;
			}
			r.append(text, from, at - from);
			r.append(with);
			from = at + key.size();
		}
		benchmark::DoNotOptimize(r.data());
	}
}

} // namespace

BENCHMARK(append_latin1_engine)->Name("String/append_latin1/engine");
BENCHMARK(append_latin1_anchor)->Name("String/append_latin1/anchor");
BENCHMARK(from_literal_engine)->Name("String/from_literal/engine");
BENCHMARK(from_literal_anchor)->Name("String/from_literal/anchor");
BENCHMARK(append_utf8_engine)->Name("String/append_utf8/engine");
BENCHMARK(append_utf8_anchor)->Name("String/append_utf8/anchor");
BENCHMARK(equal_engine)->Name("String/equal/engine");
BENCHMARK(equal_anchor)->Name("String/equal/anchor");
BENCHMARK(copy_engine)->Name("String/copy/engine");
BENCHMARK(copy_anchor)->Name("String/copy/anchor");
BENCHMARK(find_engine)->Name("String/find/engine");
BENCHMARK(find_anchor)->Name("String/find/anchor");
BENCHMARK(less_engine)->Name("String/less/engine");
BENCHMARK(less_anchor)->Name("String/less/anchor");
BENCHMARK(split_engine)->Name("String/split/engine");
BENCHMARK(split_anchor)->Name("String/split/anchor");
BENCHMARK(replace_engine)->Name("String/replace/engine");
BENCHMARK(replace_anchor)->Name("String/replace/anchor");
