#include "core/string/plural_rules.h"

#include "core/error/error_macros.h"
#include "core/math/expression.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

PluralRules *PluralRules::parse(const String &p_rules) {
	// Only the punctuation matters: the names before the two equal signs are
	// not looked at.
	const int nplurals_eq = p_rules.find_char('=');
	ERR_FAIL_COND_V_MSG(nplurals_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");

	const int nplurals_semi_col = p_rules.find_char(';', nplurals_eq);
	ERR_FAIL_COND_V_MSG(nplurals_semi_col == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");

	const String nplurals_str = p_rules.substr(nplurals_eq + 1, nplurals_semi_col - (nplurals_eq + 1)).strip_edges();
	ERR_FAIL_COND_V_MSG(!nplurals_str.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");

	const int nplurals = (int)nplurals_str.to_int();
	ERR_FAIL_COND_V_MSG(nplurals < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");

	const int expression_eq = p_rules.find_char('=', nplurals_semi_col + 1);
	ERR_FAIL_COND_V_MSG(expression_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");

	int expression_end = p_rules.rfind_char(';');
	if (expression_end <= expression_eq) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		expression_end = p_rules.length();
	}

	const int expression_start = expression_eq + 1;
	ERR_FAIL_COND_V_MSG(expression_end <= expression_start, nullptr, "Invalid plural rules format. `plural` expression is empty.");

	const String plural = p_rules.substr(expression_start, expression_end - expression_start).strip_edges();
	PluralRules *rules = memnew(PluralRules(nplurals, plural));
	if (rules->condition_tree.is_null()) {
		memdelete(rules);
		return nullptr;
	}
	return rules;
}

bool PluralRules::parse_ternary(const String &p_expression, const Ref<EQNode> &p_node) {
	String expression = p_expression;

	// Drop one pair of parentheses that encloses the whole text; "(a) ? (b)"
	// begins and ends with parentheses that belong to different groups.
	if (expression.begins_with("(") && expression.ends_with(")")) {
		int balance = 0;
		for (int i = 1; i < expression.length() - 1 && balance >= 0; i++) {
			if (expression[i] == '(') {
				balance++;
			} else if (expression[i] == ')') {
				balance--;
			}
		}
		if (balance == 0) {
			expression = expression.substr(1, expression.length() - 2);
		}
	}

	// The first "?" and the first ":" outside parentheses. Nesting is not
	// counted: gettext rules nest in the branch after ":", where no
	// parentheses are needed.
	int question = -1;
	int colon = -1;
	bool in_parentheses = false;
	for (int i = 0; i < expression.length(); i++) {
		const char32_t c = expression[i];
		if (c == '(') {
			in_parentheses = true;
		} else if (c == ')') {
			in_parentheses = false;
		} else if (!in_parentheses) {
			if (c == '?' && question == -1) {
				question = i;
			} else if (c == ':' && colon == -1) {
				colon = i;
			}
		}
	}

	if (question == -1) {
		p_node->expression = expression.strip_edges();
		return true;
	}

	// A condition without its else-part (or with the ":" in front of the "?")
	// has no value for the counts that fail it.
	ERR_FAIL_COND_V_MSG(colon < question, false, vformat("Invalid plural rules format. Missing `:` for the condition \"%s\".", expression.substr(0, question).strip_edges()));

	p_node->expression = expression.substr(0, question).strip_edges();
	p_node->if_true.instantiate();
	if (!parse_ternary(expression.substr(question + 1, colon - question - 1).strip_edges(), p_node->if_true)) {
		return false;
	}
	p_node->if_false.instantiate();
	return parse_ternary(expression.substr(colon + 1).strip_edges(), p_node->if_false);
}

Variant PluralRules::_eq_test(const Array &p_input_val, const Ref<EQNode> &p_node, const Variant &p_result) const {
	if (p_node.is_null()) {
		return p_result;
	}

	// One list for every rule; the only input of a plural expression is n.
	static const Vector<String> input_name = { "n" };

	Expression *expr = evaluator.ptr();
	const Error err = expr->parse(p_node->expression, input_name);
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->expression, expr->get_error_text()));

	const Variant result = expr->execute(p_input_val, nullptr, true, false);
	ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->expression));

	if (result.booleanize()) {
		return _eq_test(p_input_val, p_node->if_true, result);
	}
	return _eq_test(p_input_val, p_node->if_false, result);
}

int PluralRules::evaluate(int p_n) const {
	List<CachedResult>::Element *const *cached = result_cache_map.getptr(p_n);
	if (cached) {
		result_cache.move_to_front(*cached);
		return (*cached)->get().index;
	}

	Array input_val;
	input_val.push_back(p_n);
	const int index = _eq_test(input_val, condition_tree, 0);

	result_cache_map.insert(p_n, result_cache.push_front(CachedResult{ p_n, index }));
	while (result_cache.size() > RESULT_CACHE_CAPACITY) {
		List<CachedResult>::Element *oldest = result_cache.back();
		result_cache_map.erase(oldest->get().n);
		result_cache.erase(oldest);
	}
	return index;
}

PluralRules::PluralRules(int p_nplurals, const String &p_plural) :
		nplurals(p_nplurals),
		rule_text(p_plural) {
	Ref<EQNode> root;
	root.instantiate();
	if (parse_ternary(rule_text, root)) {
		condition_tree = root;
	}
	evaluator.instantiate();
}

PluralRules::~PluralRules() {
	evaluator.unref();
	condition_tree.unref();
}
