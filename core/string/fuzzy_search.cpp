#include "core/string/fuzzy_search.h"

#include "core/templates/sort_array.h"

// Characters that separate words in paths and identifiers; a run that starts
// or ends next to one of them is worth more.
static const String word_boundary_chars = "/\\-_.";

static bool _is_word_boundary(const String &p_target, int p_pos) {
	if (p_pos == -1 || p_pos == p_target.length()) {
		return true;
	}
	if (p_pos < -1 || p_pos > p_target.length()) {
		return false;
	}
	return word_boundary_chars.find_char(p_target[p_pos]) != -1;
}

// Longer tokens are placed first: they are the most selective.
struct FuzzyTokenOrder {
	bool operator()(const FuzzyQueryToken &p_a, const FuzzyQueryToken &p_b) const {
		const int len_a = p_a.text.length();
		const int len_b = p_b.text.length();
		if (len_a != len_b) {
			return len_a > len_b;
		}
		return p_a.index < p_b.index;
	}
};

// Best first; ties go to the shorter, then the lexically smaller target.
struct FuzzyResultOrder {
	bool operator()(const FuzzyMatchResult &p_a, const FuzzyMatchResult &p_b) const {
		if (p_a.score != p_b.score) {
			return p_a.score > p_b.score;
		}
		const int len_a = p_a.target.length();
		const int len_b = p_b.target.length();
		if (len_a != len_b) {
			return len_a < len_b;
		}
		return p_a.target < p_b.target;
	}
};

void FuzzyInterval::expand_to(int32_t p_first, int32_t p_last) {
	if (first == -1 && last == -1) {
		first = p_first;
		last = p_last;
		return;
	}
	first = MIN(first, p_first);
	last = MAX(last, p_last);
}

void FuzzyTokenMatch::add_substring(int32_t p_substring_start, int32_t p_substring_length) {
	substrings.push_back({ p_substring_start, p_substring_length });
	matched_length += p_substring_length;
	if (p_substring_start >= 0 && p_substring_length > 0) {
		interval.expand_to(p_substring_start, p_substring_start + p_substring_length - 1);
	}
}

bool FuzzyMatchResult::can_add_token_match(const FuzzyTokenMatch &p_match) const {
	if (p_match.get_miss_count() > miss_budget) {
		return false;
	}
	// Only a match that reaches into the covered range can collide with an
	// earlier token's place.
	if (p_match.intersects(interval)) {
		for (const FuzzyTokenMatch &existing : token_matches) {
			if (p_match.intersects(existing.interval)) {
				return false;
			}
		}
	}
	return true;
}

void FuzzyMatchResult::add_token_match(const FuzzyTokenMatch &p_match) {
	score += p_match.score;
	if (p_match.interval.is_valid()) {
		interval.expand_to(p_match.interval.first, p_match.interval.last);
	}
	miss_budget -= p_match.get_miss_count();
	token_matches.push_back(p_match);
}

void FuzzySearch::set_query(const String &p_query) {
	set_query(p_query, !p_query.is_lowercase_only());
}

void FuzzySearch::set_query(const String &p_query, bool p_case_sensitive) {
	tokens.clear();
	case_sensitive = p_case_sensitive;

	const Vector<String> words = p_query.split(" ", false);
	for (const String &word : words) {
		FuzzyQueryToken token;
		token.index = (int32_t)tokens.size();
		token.text = p_case_sensitive ? word : word.to_lower();
		tokens.push_back(token);
	}

	tokens.sort_custom<FuzzyTokenOrder>();
}

bool FuzzySearch::_place_exact(const FuzzyQueryToken &p_token, const String &p_adjusted, int p_offset, FuzzyTokenMatch &r_match) const {
	r_match.token_index = p_token.index;
	r_match.token_length = p_token.text.length();
	const int pos = p_adjusted.find(p_token.text, p_offset);
	if (pos < 0) {
		return false;
	}
	r_match.add_substring(pos, r_match.token_length);
	return true;
}

bool FuzzySearch::_place_fuzzy(const FuzzyQueryToken &p_token, const String &p_adjusted, int p_offset, int p_miss_allowance, FuzzyTokenMatch &r_match) const {
	r_match.token_index = p_token.index;
	r_match.token_length = p_token.text.length();

	int run_start = -1;
	int run_length = 0;
	int pos = p_offset;
	int misses_left = p_miss_allowance;

	const char32_t *chars = p_token.text.get_data();
	for (int i = 0; i < r_match.token_length; i++) {
		const int found = p_adjusted.find_char(chars[i], pos);
		if (found < 0) {
			if (misses_left < 1) {
				return false;
			}
			misses_left--;
			continue;
		}
		if (run_start < 0 || found != pos) {
			if (run_start >= 0) {
				r_match.add_substring(run_start, run_length);
			}
			run_start = found;
			run_length = 1;
		} else {
			run_length++;
		}
		pos = found + 1;
	}
	if (run_start >= 0) {
		r_match.add_substring(run_start, run_length);
	}
	return true;
}

void FuzzySearch::_score_token_match(const FuzzyMatchResult &p_result, FuzzyTokenMatch &p_match, bool p_case_match) const {
	int score = -20 * p_match.get_miss_count();
	if (!p_case_match) {
		score -= 3;
	}
	for (const FuzzySubstring &substring : p_match.substrings) {
		int value = substring.length * substring.length;
		// Hits in the file name count more than hits in its folders.
		if (substring.start > p_result.dir_index) {
			value *= 2;
		}
		if (_is_word_boundary(p_result.target, substring.start - 1) || _is_word_boundary(p_result.target, substring.start + substring.length)) {
			value += 4;
		}
		if (substring.length == p_match.token_length) {
			value += 100;
		}
		score += value;
	}
	p_match.score = score;
}

// Whether the matched characters already had the target's own letter case.
static bool _case_matches(const String &p_target, const String &p_adjusted, const FuzzyTokenMatch &p_match) {
	const int len = MIN(p_target.length(), p_adjusted.length());
	const char32_t *target = p_target.get_data();
	const char32_t *adjusted = p_adjusted.get_data();
	for (const FuzzySubstring &substring : p_match.substrings) {
		for (int pos = substring.start; pos < substring.start + substring.length; pos++) {
			if (pos >= 0 && pos < len && target[pos] != adjusted[pos]) {
				return false;
			}
		}
	}
	return true;
}

bool FuzzySearch::search(const String &p_target, FuzzyMatchResult &p_result) const {
	p_result.target = p_target;
	p_result.dir_index = p_target.rfind_char('/');
	p_result.miss_budget = max_misses;
	// Lower-cased once per target, not per token.
	const String adjusted = case_sensitive ? p_target : p_target.to_lower();

	for (const FuzzyQueryToken &token : tokens) {
		FuzzyTokenMatch best;
		bool has_best = false;
		int offset = start_offset;

		// Every place of the token is tried; the best one that fits beside the
		// tokens already placed wins.
		while (true) {
			FuzzyTokenMatch match;
			const bool placed = fuzzy_matching ? _place_fuzzy(token, adjusted, offset, p_result.miss_budget, match) : _place_exact(token, adjusted, offset, match);
			if (!placed) {
				break;
			}
			if (p_result.can_add_token_match(match)) {
				_score_token_match(p_result, match, case_sensitive || _case_matches(p_target, adjusted, match));
				if (!has_best || match.score > best.score) {
					best = match;
					has_best = true;
				}
			}
			if (!match.interval.is_valid()) {
				break;
			}
			offset = match.interval.first + 1;
		}

		if (!has_best) {
			return false;
		}
		p_result.add_token_match(best);
	}

	// A small reward for tokens that appear in the order they were typed.
	bool in_query_order = true;
	const int match_count = (int)p_result.token_matches.size();
	const FuzzyTokenMatch *matches = p_result.token_matches.ptr();
	for (int i = 0; i < match_count && in_query_order; i++) {
		for (int j = 0; j < match_count; j++) {
			if (matches[i].token_index < matches[j].token_index && matches[i].interval.first > matches[j].interval.first) {
				in_query_order = false;
				break;
			}
		}
	}
	if (in_query_order) {
		p_result.score += 1;
	}
	return true;
}

void FuzzySearch::search_all(const Vector<String> &p_targets, Vector<FuzzyMatchResult> &p_results) const {
	p_results.clear();
	const int target_count = (int)p_targets.size();
	for (int i = 0; i < target_count; i++) {
		FuzzyMatchResult result;
		result.input_index = i;
		if (search(p_targets[i], result)) {
			p_results.push_back(result);
		}
	}
	if (p_results.is_empty()) {
		return;
	}

	// Drop the weak tail: anything below a tenth of the way from the average
	// to the top score, but never demand more than 30.
	float sum = 0.0f;
	int top = 0;
	for (const FuzzyMatchResult &result : p_results) {
		sum += (float)result.score;
		top = MAX(top, result.score);
	}
	const float avg = sum / (float)p_results.size();
	const float cutoff = MIN(avg + ((float)top - avg) * 0.1f, 30.0f);

	FuzzyMatchResult *results = p_results.ptrw();
	const int found_count = (int)p_results.size();
	int kept = 0;
	for (int i = 0; i < found_count; i++) {
		if ((float)results[i].score < cutoff) {
			continue;
		}
		if (kept != i) {
			results[kept] = std::move(results[i]);
		}
		kept++;
	}
	p_results.resize(kept);

	// A negative limit keeps nothing, like a limit of 0.
	const int limit = MAX(max_results, 0);
	if (kept <= limit) {
		p_results.sort_custom<FuzzyResultOrder>();
		return;
	}
	if (limit == 0) {
		p_results.clear();
		return;
	}
	// Only the best ones are ordered fully (heap selection).
	SortArray<FuzzyMatchResult, FuzzyResultOrder> sorter;
	sorter.partial_sort(0, kept, limit, p_results.ptrw());
	p_results.resize(limit);
}
