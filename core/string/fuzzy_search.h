#pragma once

#include "core/string/ustring.h"
#include "core/templates/vector.h"

// One word of the query. The index is its position in the query as typed;
// the searcher places tokens in a different order (longest first).
struct FuzzyQueryToken {
	int32_t index = 0;
	String text;
};

// A range of target positions, both ends included; -1, -1 while empty.
struct FuzzyInterval {
	int32_t first = -1;
	int32_t last = -1;

	_FORCE_INLINE_ bool is_valid() const { return first >= 0 && last >= first; }
	_FORCE_INLINE_ bool intersects(const FuzzyInterval &p_other) const {
		return is_valid() && p_other.is_valid() && first <= p_other.last && p_other.first <= last;
	}
	// Widens to cover [p_first, p_last]; an empty interval becomes exactly that.
	void expand_to(int32_t p_first, int32_t p_last);
};

// A contiguous run of a token's characters found in a target.
struct FuzzySubstring {
	int32_t start = 0;
	int32_t length = 0;
};

// Where one token was placed in one target.
class FuzzyTokenMatch {
public:
	int32_t matched_length = 0;
	int32_t token_length = 0;
	int32_t token_index = -1;
	FuzzyInterval interval;
	int32_t score = 0;
	Vector<FuzzySubstring> substrings;

	void add_substring(int32_t p_substring_start, int32_t p_substring_length);
	bool intersects(const FuzzyInterval &p_other_interval) const { return interval.intersects(p_other_interval); }
	// Characters of the token that the target lacks.
	int32_t get_miss_count() const { return token_length - matched_length; }
};

// One target that matched every token of the query.
class FuzzyMatchResult {
public:
	int32_t miss_budget = 0;
	FuzzyInterval interval;
	String target;
	int32_t score = 0;
	int32_t input_index = -1;
	int32_t dir_index = -1;
	Vector<FuzzyTokenMatch> token_matches;

	bool can_add_token_match(const FuzzyTokenMatch &p_match) const;
	void add_token_match(const FuzzyTokenMatch &p_match);
};

// Ranks candidate texts (file paths, menu labels) against a short query.
// The callers set the fields; the query goes through set_query.
class FuzzySearch {
public:
	Vector<FuzzyQueryToken> tokens;
	bool case_sensitive = false;
	int32_t start_offset = 0;
	int32_t max_results = 100;
	int32_t max_misses = 2;
	bool fuzzy_matching = true;

	// Case-sensitive exactly when the query has an upper-case letter.
	void set_query(const String &p_query);
	void set_query(const String &p_query, bool p_case_sensitive);

	bool search(const String &p_target, FuzzyMatchResult &p_result) const;
	void search_all(const Vector<String> &p_targets, Vector<FuzzyMatchResult> &p_results) const;

private:
	bool _place_exact(const FuzzyQueryToken &p_token, const String &p_adjusted, int p_offset, FuzzyTokenMatch &r_match) const;
	bool _place_fuzzy(const FuzzyQueryToken &p_token, const String &p_adjusted, int p_offset, int p_miss_allowance, FuzzyTokenMatch &r_match) const;
	void _score_token_match(const FuzzyMatchResult &p_result, FuzzyTokenMatch &p_match, bool p_case_match) const;
};
