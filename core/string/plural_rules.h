#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class Array;
class Expression;
class Variant;

// The plural forms of a language as a gettext rules text gives them, such as
// "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);": maps a count n to the
// index of the plural form to show. The conditional chain of the rule is
// split into a tree of sub-expressions, each evaluated by the expression
// evaluator with the single input "n"; the answers for the most recent
// counts are remembered.
class PluralRules : public Object {
	NRCLASS(PluralRules, Object);

public:
	// One link of the conditional chain: an inner node holds a condition and
	// both branches, a leaf holds the value and no branch.
	class EQNode : public RefCounted {
		NRCLASS(EQNode, RefCounted);

	public:
		String expression;
		Ref<EQNode> if_true;
		Ref<EQNode> if_false;
	};

	static constexpr int RESULT_CACHE_CAPACITY = 64;

private:
	struct CachedResult {
		int n = 0;
		int index = 0;
	};

	// Most recently used first; the map finds a count's entry in the list.
	mutable List<CachedResult> result_cache;
	mutable HashMap<int, List<CachedResult>::Element *> result_cache_map;

	int nplurals = 0;
	String rule_text;
	Ref<EQNode> condition_tree;
	Ref<Expression> evaluator;

	// False when the text is not a well-formed chain (a "?" without its ":").
	static bool parse_ternary(const String &p_expression, const Ref<EQNode> &p_node);
	Variant _eq_test(const Array &p_input_val, const Ref<EQNode> &p_node, const Variant &p_result) const;

	PluralRules(int p_nplurals, const String &p_plural);

public:
	// Null, with a report, when the text is not a valid rules text.
	static PluralRules *parse(const String &p_rules);

	// The form index for p_n; not checked against the number of forms.
	int evaluate(int p_n) const;

	int get_nplurals() const { return nplurals; }
	const String &get_rule_text() const { return rule_text; }

	~PluralRules() override;
};
