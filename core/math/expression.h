#pragma once

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

// A one-line expression: parsed once into a tree of nodes, then evaluated any
// number of times against input values and an optional base object whose
// members and methods it may read and call. Every operation goes through the
// Variant machinery (operators, indexing, construction, utility functions,
// method calls), so an expression computes what a script would.
// One thread at a time: parse and execute write the object's state.
class Expression : public RefCounted {
	NRCLASS(Expression, RefCounted);

public:
	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	struct ExpressionToken {
		TokenType kind = TK_EOF;
		// Nil unless the kind carries a value.
		Variant value;
	};

	// The display name of a token kind ("OP ADD", "EOF", ...).
	static const char *get_token_name(TokenType p_kind);

	// The parsed tree. Every node is also a link of the owner's node chain,
	// which owns them all; the tree links only point.
	struct ENode {
		enum Type {
			TYPE_INPUT,
			TYPE_CONSTANT,
			TYPE_SELF,
			TYPE_OPERATOR,
			TYPE_INDEX,
			TYPE_NAMED_INDEX,
			TYPE_ARRAY,
			TYPE_DICTIONARY,
			TYPE_CONSTRUCTOR,
			TYPE_BUILTIN_FUNC,
			TYPE_CALL
		};

		ENode *next_node = nullptr;
		Type kind = TYPE_INPUT;

		virtual ~ENode() {}
	};

	struct InputNode : public ENode {
		int32_t input_index = 0;
		InputNode() { kind = TYPE_INPUT; }
	};

	struct ConstantNode : public ENode {
		Variant value;
		ConstantNode() { kind = TYPE_CONSTANT; }
	};

	// Stands for the base instance given to execute.
	struct SelfNode : public ENode {
		SelfNode() { kind = TYPE_SELF; }
	};

	struct OperatorNode : public ENode {
		Variant::Operator operator_id = Variant::OP_ADD;
		ENode *left = nullptr;
		// Null for a unary operator.
		ENode *right = nullptr;
		OperatorNode() { kind = TYPE_OPERATOR; }
	};

	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *index_node = nullptr;
		IndexNode() { kind = TYPE_INDEX; }
	};

	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName member_name;
		NamedIndexNode() { kind = TYPE_NAMED_INDEX; }
	};

	struct ArrayNode : public ENode {
		Vector<ENode *> elements;
		ArrayNode() { kind = TYPE_ARRAY; }
	};

	struct DictionaryNode : public ENode {
		// Key and value alternating.
		Vector<ENode *> entries;
		DictionaryNode() { kind = TYPE_DICTIONARY; }
	};

	struct ConstructorNode : public ENode {
		Variant::Type type_id = Variant::NIL;
		Vector<ENode *> arguments;
		ConstructorNode() { kind = TYPE_CONSTRUCTOR; }
	};

	struct BuiltinFuncNode : public ENode {
		StringName function_name;
		Vector<ENode *> arguments;
		BuiltinFuncNode() { kind = TYPE_BUILTIN_FUNC; }
	};

	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method_name;
		Vector<ENode *> arguments;
		CallNode() { kind = TYPE_CALL; }
	};

	// The deepest nesting of brackets and of the parsed tree that parse
	// accepts. The parser and the evaluator recurse once per level; this
	// bound keeps both well inside the stack of a worker thread.
	static constexpr int MAX_DEPTH = 256;

protected:
	String expression_text;
	int32_t read_position = 0;
	String error_text;
	// Also true before the first parse: there is nothing to execute yet.
	bool error_set = true;

	// Reads the next token at read_position and moves past it; a lexical
	// error records its text and gives an ERROR token.
	virtual Error _get_token(ExpressionToken &r_token);
	// The first error of a parse is the one kept.
	void set_parse_error(const String &p_text);

	static void _bind_methods();

private:
	ENode *root_node = nullptr;
	ENode *node_chain = nullptr;
	Vector<String> input_names;
	bool execution_failed = false;
	// Nesting of _parse_expression calls in the parse under way.
	int parse_depth = 0;

	template <typename T>
	T *alloc_node() {
		T *node = memnew(T);
		node->next_node = node_chain;
		node_chain = node;
		return node;
	}
	void _free_node_chain();

	ENode *_parse_expression();
	bool _parse_arguments(Vector<ENode *> &r_arguments);
	// The two steps of every bracketed list (arguments, arrays,
	// dictionaries). Each gives false once an error is set.
	bool _read_list_close(TokenType p_close, bool &r_closed);
	bool _read_list_separator(TokenType p_close, const char *p_error);
	bool _tree_exceeds_depth(const ENode *p_root) const;

	// True on failure, with r_error_str set.
	bool evaluate_node(ENode *p_node, const Array &p_inputs, Object *p_instance, bool p_const_calls_only, Variant &r_ret, String &r_error_str);
	struct EvaluatedArguments;
	bool _evaluate_arguments(const Vector<ENode *> &p_nodes, const Array &p_inputs, Object *p_instance, bool p_const_calls_only, EvaluatedArguments &r_arguments, String &r_error_str);
	_NO_INLINE_ bool _evaluate_call(ENode *p_node, const Array &p_inputs, Object *p_instance, bool p_const_calls_only, Variant &r_ret, String &r_error_str);

public:
	// Replaces the tree; Invalid parameter when the text does not parse,
	// with the reason in get_error_text.
	Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const;
	String get_error_text() const;

	Expression() {}
	~Expression() override;
};
