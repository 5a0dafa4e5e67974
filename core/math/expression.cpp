#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/string/char_utils.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <bit>
#include <cstdint>

static const char *const token_names[Expression::TK_MAX] = {
	"CURLY BRACKET OPEN",
	"CURLY BRACKET CLOSE",
	"BRACKET OPEN",
	"BRACKET CLOSE",
	"PARENTHESIS OPEN",
	"PARENTHESIS CLOSE",
	"IDENTIFIER",
	"BUILTIN FUNC",
	"SELF",
	"CONSTANT",
	"BASIC TYPE",
	"COLON",
	"COMMA",
	"PERIOD",
	"OP IN",
	"OP EQUAL",
	"OP NOT EQUAL",
	"OP LESS",
	"OP LESS EQUAL",
	"OP GREATER",
	"OP GREATER EQUAL",
	"OP AND",
	"OP OR",
	"OP NOT",
	"OP ADD",
	"OP SUB",
	"OP MUL",
	"OP DIV",
	"OP MOD",
	"OP POW",
	"OP SHIFT LEFT",
	"OP SHIFT RIGHT",
	"OP BIT AND",
	"OP BIT OR",
	"OP BIT XOR",
	"OP BIT INVERT",
	"OP INPUT",
	"EOF",
	"ERROR",
};

const char *Expression::get_token_name(TokenType p_kind) {
	ERR_FAIL_INDEX_V(p_kind, TK_MAX, "");
	return token_names[p_kind];
}

void Expression::set_parse_error(const String &p_text) {
	if (error_set) {
		return;
	}
	error_text = p_text;
	error_set = true;
}

/*************************************************************************/
/* Tokenizer                                                             */
/*************************************************************************/

Error Expression::_get_token(ExpressionToken &r_token) {
	const int32_t length = expression_text.length();
	const char32_t *text = expression_text.get_data();

	// Past the end both read the character 0, and reading does not advance.
	auto peek = [&]() -> char32_t {
		return read_position < length ? text[read_position] : 0;
	};
	auto read = [&]() -> char32_t {
		return read_position < length ? text[read_position++] : 0;
	};
	auto fail = [&](const char *p_text) -> Error {
		set_parse_error(p_text);
		r_token.kind = TK_ERROR;
		return ERR_PARSE_ERROR;
	};
	auto make = [&](TokenType p_kind) -> Error {
		r_token.kind = p_kind;
		r_token.value = Variant();
		return OK;
	};
	// Consumes the next character when it is p_next.
	auto follows = [&](char32_t p_next) -> bool {
		if (peek() != p_next) {
			return false;
		}
		read();
		return true;
	};

	while (true) {
		const char32_t c = read();
		switch (c) {
			case 0:
				return make(TK_EOF);
			case '{':
				return make(TK_CURLY_BRACKET_OPEN);
			case '}':
				return make(TK_CURLY_BRACKET_CLOSE);
			case '[':
				return make(TK_BRACKET_OPEN);
			case ']':
				return make(TK_BRACKET_CLOSE);
			case '(':
				return make(TK_PARENTHESIS_OPEN);
			case ')':
				return make(TK_PARENTHESIS_CLOSE);
			case ':':
				return make(TK_COLON);
			case ',':
				return make(TK_COMMA);
			case '+':
				return make(TK_OP_ADD);
			case '-':
				return make(TK_OP_SUB);
			case '/':
				return make(TK_OP_DIV);
			case '%':
				return make(TK_OP_MOD);
			case '^':
				return make(TK_OP_BIT_XOR);
			case '~':
				return make(TK_OP_BIT_INVERT);
			case '!':
				if (follows('=')) {
					return make(TK_OP_NOT_EQUAL);
				}
				return make(TK_OP_NOT);
			case '&':
				if (follows('&')) {
					return make(TK_OP_AND);
				}
				return make(TK_OP_BIT_AND);
			case '|':
				if (follows('|')) {
					return make(TK_OP_OR);
				}
				return make(TK_OP_BIT_OR);
			case '*':
				if (follows('*')) {
					return make(TK_OP_POW);
				}
				return make(TK_OP_MUL);
			case '<':
				if (follows('=')) {
					return make(TK_OP_LESS_EQUAL);
				}
				if (follows('<')) {
					return make(TK_OP_SHIFT_LEFT);
				}
				return make(TK_OP_LESS);
			case '>':
				if (follows('=')) {
					return make(TK_OP_GREATER_EQUAL);
				}
				if (follows('>')) {
					return make(TK_OP_SHIFT_RIGHT);
				}
				return make(TK_OP_GREATER);
			case '=':
				if (read() == '=') {
					return make(TK_OP_EQUAL);
				}
				return fail("Expected '='");
			case '"':
			case '\'': {
				const char32_t quote = c;
				String str;
				// A lead surrogate made by an escape, waiting for its trail.
				char32_t pending_lead = 0;
				while (true) {
					if (read_position >= length) {
						return fail("Unterminated String");
					}
					const char32_t ch = read();
					if (ch == 0) {
						return fail("Unterminated String");
					}
					if (ch == quote) {
						if (pending_lead != 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						break;
					}
					if (ch != '\\') {
						// Characters written as they are take no part in the
						// pairing, but they cannot come between a lead and
						// its trail either.
						if (pending_lead != 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						str += ch;
						continue;
					}

					if (read_position >= length) {
						return fail("Unterminated String");
					}
					const char32_t next = read();
					if (next == 0) {
						return fail("Unterminated String");
					}
					char32_t res = 0;
					switch (next) {
						case 'b':
							res = 8;
							break;
						case 't':
							res = 9;
							break;
						case 'n':
							res = 10;
							break;
						case 'f':
							res = 12;
							break;
						case 'r':
							res = 13;
							break;
						case 'u':
						case 'U': {
							const int digits = next == 'u' ? 4 : 6;
							for (int j = 0; j < digits; j++) {
								if (read_position >= length) {
									return fail("Unterminated String");
								}
								const char32_t h = read();
								if (h == 0) {
									return fail("Unterminated String");
								}
								const int value = hex_digit_value(h);
								if (value < 0) {
									return fail("Malformed hex constant in string");
								}
								res = (res << 4) | char32_t(value);
							}
						} break;
						default:
							res = next;
							break;
					}

					if (res >= 0xd800 && res <= 0xdbff) {
						if (pending_lead != 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
						}
						pending_lead = res;
						continue;
					}
					if (res >= 0xdc00 && res <= 0xdfff) {
						if (pending_lead == 0) {
							return fail("Invalid UTF-16 sequence in string, unpaired trail surrogate");
						}
						res = ((pending_lead - 0xd800) << 10) + (res - 0xdc00) + 0x10000;
						pending_lead = 0;
					} else if (pending_lead != 0) {
						return fail("Invalid UTF-16 sequence in string, unpaired lead surrogate");
					}
					str += res;
				}
				r_token.kind = TK_CONSTANT;
				r_token.value = str;
				return OK;
			}
			case '$': {
				if (!is_digit(peek())) {
					return fail("Expected number after '$'");
				}
				// Wraps like the 32-bit counter it is; a huge number names no
				// input and fails at execution.
				uint32_t index = 0;
				while (is_digit(peek())) {
					index = index * 10 + uint32_t(read() - '0');
				}
				r_token.kind = TK_INPUT;
				r_token.value = int64_t(std::bit_cast<int32_t>(index));
				return OK;
			}
			default:
				break;
		}

		if (c <= 32) {
			continue;
		}

		if (is_digit(c) || (c == '.' && is_digit(peek()))) {
			enum NumberState {
				READING_BIN,
				READING_HEX,
				READING_INT,
				READING_DEC,
				READING_EXP,
			};

			String num;
			num += c;
			NumberState state = READING_INT;
			bool is_float = false;
			if (c == '0' && (peek() == 'b' || peek() == 'B')) {
				state = READING_BIN;
			} else if (c == '0' && (peek() == 'x' || peek() == 'X')) {
				state = READING_HEX;
			} else if (c == '.') {
				state = READING_DEC;
				is_float = true;
			}
			bool prefix_read = false;
			bool exp_sign = false;
			bool exp_digits = false;

			while (true) {
				const bool at_end = read_position >= length;
				const char32_t ch = read();
				bool ended = false;
				switch (state) {
					case READING_INT:
						if (is_digit(ch)) {
							num += ch;
						} else if (ch == '.') {
							num += ch;
							state = READING_DEC;
							is_float = true;
						} else if (ch == 'e' || ch == 'E') {
							num += ch;
							state = READING_EXP;
							is_float = true;
						} else {
							ended = true;
						}
						break;
					case READING_DEC:
						if (is_digit(ch)) {
							num += ch;
						} else if (ch == 'e' || ch == 'E') {
							num += ch;
							state = READING_EXP;
						} else {
							ended = true;
						}
						break;
					case READING_EXP:
						if (is_digit(ch)) {
							num += ch;
							exp_digits = true;
						} else if ((ch == '+' || ch == '-') && !exp_sign && !exp_digits) {
							num += ch;
							exp_sign = true;
						} else {
							ended = true;
						}
						break;
					case READING_HEX:
						if (!prefix_read) {
							num += ch;
							prefix_read = true;
						} else if (is_hex_digit(ch)) {
							num += ch;
						} else {
							ended = true;
						}
						break;
					case READING_BIN:
						if (!prefix_read) {
							num += ch;
							prefix_read = true;
						} else if (ch == '0' || ch == '1') {
							num += ch;
						} else {
							ended = true;
						}
						break;
				}
				if (ended) {
					// The character that ended the literal starts the next
					// token.
					if (!at_end) {
						read_position--;
					}
					break;
				}
			}

			r_token.kind = TK_CONSTANT;
			if (is_float) {
				r_token.value = num.to_float();
			} else if (state == READING_BIN) {
				r_token.value = num.bin_to_int();
			} else if (state == READING_HEX) {
				r_token.value = num.hex_to_int();
			} else {
				r_token.value = num.to_int();
			}
			return OK;
		}

		if (is_unicode_identifier_start(c)) {
			String id;
			id += c;
			while (is_unicode_identifier_continue(peek())) {
				id += read();
			}

			if (id == "in") {
				return make(TK_OP_IN);
			} else if (id == "null") {
				r_token.kind = TK_CONSTANT;
				r_token.value = Variant();
				return OK;
			} else if (id == "true") {
				r_token.kind = TK_CONSTANT;
				r_token.value = true;
				return OK;
			} else if (id == "false") {
				r_token.kind = TK_CONSTANT;
				r_token.value = false;
				return OK;
			} else if (id == "PI") {
				r_token.kind = TK_CONSTANT;
				r_token.value = std::bit_cast<double>(uint64_t(0x400921FB54442D18));
				return OK;
			} else if (id == "TAU") {
				r_token.kind = TK_CONSTANT;
				r_token.value = std::bit_cast<double>(uint64_t(0x401921FB54442D18));
				return OK;
			} else if (id == "INF") {
				r_token.kind = TK_CONSTANT;
				r_token.value = std::bit_cast<double>(uint64_t(0x7FF0000000000000));
				return OK;
			} else if (id == "NAN") {
				r_token.kind = TK_CONSTANT;
				r_token.value = std::bit_cast<double>(uint64_t(0x7FF8000000000000));
				return OK;
			} else if (id == "not") {
				return make(TK_OP_NOT);
			} else if (id == "or") {
				return make(TK_OP_OR);
			} else if (id == "and") {
				return make(TK_OP_AND);
			} else if (id == "self") {
				return make(TK_SELF);
			}

			const Variant::Type type = Variant::get_type_by_name(id);
			if (type < Variant::VARIANT_MAX) {
				r_token.kind = TK_BASIC_TYPE;
				r_token.value = int64_t(type);
				return OK;
			}
			if (Variant::has_utility_function(StringName(id))) {
				r_token.kind = TK_BUILTIN_FUNC;
				r_token.value = id;
				return OK;
			}
			r_token.kind = TK_IDENTIFIER;
			r_token.value = id;
			return OK;
		}

		if (c == '.') {
			return make(TK_PERIOD);
		}
		return fail("Unexpected character.");
	}
}

/*************************************************************************/
/* Parser                                                                */
/*************************************************************************/

namespace {

// One entry of the flat list of a level: an operator waiting for its
// operands, or an operand already built.
struct ReductionEntry {
	bool is_operator = false;
	Variant::Operator operator_id = Variant::OP_MAX;
	Expression::ENode *node = nullptr;
};

// Lower binds tighter. Every binary operator groups from the left.
int _operator_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			r_unary = true;
			return 1;
		case Variant::OP_NEGATE:
			r_unary = true;
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			r_unary = true;
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return -1;
	}
}

// The operator of a token in operator position; OP_MAX for any other token.
Variant::Operator _binary_operator_of(Expression::TokenType p_kind) {
	switch (p_kind) {
		case Expression::TK_OP_IN:
			return Variant::OP_IN;
		case Expression::TK_OP_EQUAL:
			return Variant::OP_EQUAL;
		case Expression::TK_OP_NOT_EQUAL:
			return Variant::OP_NOT_EQUAL;
		case Expression::TK_OP_LESS:
			return Variant::OP_LESS;
		case Expression::TK_OP_LESS_EQUAL:
			return Variant::OP_LESS_EQUAL;
		case Expression::TK_OP_GREATER:
			return Variant::OP_GREATER;
		case Expression::TK_OP_GREATER_EQUAL:
			return Variant::OP_GREATER_EQUAL;
		case Expression::TK_OP_AND:
			return Variant::OP_AND;
		case Expression::TK_OP_OR:
			return Variant::OP_OR;
		case Expression::TK_OP_NOT:
			return Variant::OP_NOT;
		case Expression::TK_OP_ADD:
			return Variant::OP_ADD;
		case Expression::TK_OP_SUB:
			return Variant::OP_SUBTRACT;
		case Expression::TK_OP_MUL:
			return Variant::OP_MULTIPLY;
		case Expression::TK_OP_DIV:
			return Variant::OP_DIVIDE;
		case Expression::TK_OP_MOD:
			return Variant::OP_MODULE;
		case Expression::TK_OP_POW:
			return Variant::OP_POWER;
		case Expression::TK_OP_SHIFT_LEFT:
			return Variant::OP_SHIFT_LEFT;
		case Expression::TK_OP_SHIFT_RIGHT:
			return Variant::OP_SHIFT_RIGHT;
		case Expression::TK_OP_BIT_AND:
			return Variant::OP_BIT_AND;
		case Expression::TK_OP_BIT_OR:
			return Variant::OP_BIT_OR;
		case Expression::TK_OP_BIT_XOR:
			return Variant::OP_BIT_XOR;
		case Expression::TK_OP_BIT_INVERT:
			return Variant::OP_BIT_NEGATE;
		default:
			return Variant::OP_MAX;
	}
}

} // namespace

// Reads the next token: the list's closing token ends the list, any other
// token is put back for the element that it starts.
bool Expression::_read_list_close(TokenType p_close, bool &r_closed) {
	ExpressionToken tk;
	const int32_t saved = read_position;
	_get_token(tk);
	if (error_set) {
		return false;
	}
	r_closed = tk.kind == p_close;
	if (!r_closed) {
		read_position = saved;
	}
	return true;
}

// After an element: a comma goes on to the next element; the closing token
// is put back so that the next _read_list_close ends the list.
bool Expression::_read_list_separator(TokenType p_close, const char *p_error) {
	ExpressionToken tk;
	const int32_t before_separator = read_position;
	_get_token(tk);
	if (error_set) {
		return false;
	}
	if (tk.kind == p_close) {
		read_position = before_separator;
	} else if (tk.kind != TK_COMMA) {
		set_parse_error(p_error);
		return false;
	}
	return true;
}

bool Expression::_parse_arguments(Vector<ENode *> &r_arguments) {
	while (true) {
		bool closed = false;
		if (!_read_list_close(TK_PARENTHESIS_CLOSE, closed)) {
			return false;
		}
		if (closed) {
			return true;
		}
		ENode *argument = _parse_expression();
		if (argument == nullptr) {
			return false;
		}
		r_arguments.push_back(argument);
		if (!_read_list_separator(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'")) {
			return false;
		}
	}
}

Expression::ENode *Expression::_parse_expression() {
	// Each nested bracket, index and argument list recurses once; a bound
	// keeps a hostile text from exhausting the stack.
	struct DepthGuard {
		int &depth;
		explicit DepthGuard(int &p_depth) :
				depth(p_depth) { depth++; }
		~DepthGuard() { depth--; }
	} depth_guard(parse_depth);
	if (parse_depth > MAX_DEPTH) {
		set_parse_error("Expression is nested too deeply.");
		return nullptr;
	}

	LocalVector<ReductionEntry> expression;
	ExpressionToken tk;

	while (true) {
		// An operand, after any number of prefix operators.
		ENode *expr = nullptr;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		switch (tk.kind) {
			case TK_CURLY_BRACKET_OPEN: {
				DictionaryNode *dn = alloc_node<DictionaryNode>();
				while (true) {
					bool closed = false;
					if (!_read_list_close(TK_CURLY_BRACKET_CLOSE, closed)) {
						return nullptr;
					}
					if (closed) {
						break;
					}

					ENode *key = _parse_expression();
					if (key == nullptr) {
						return nullptr;
					}
					dn->entries.push_back(key);

					_get_token(tk);
					if (error_set) {
						return nullptr;
					}
					if (tk.kind != TK_COLON) {
						set_parse_error("Expected ':'");
						return nullptr;
					}

					ENode *value = _parse_expression();
					if (value == nullptr) {
						return nullptr;
					}
					dn->entries.push_back(value);

					if (!_read_list_separator(TK_CURLY_BRACKET_CLOSE, "Expected ',' or '}'")) {
						return nullptr;
					}
				}
				expr = dn;
			} break;
			case TK_BRACKET_OPEN: {
				ArrayNode *an = alloc_node<ArrayNode>();
				while (true) {
					bool closed = false;
					if (!_read_list_close(TK_BRACKET_CLOSE, closed)) {
						return nullptr;
					}
					if (closed) {
						break;
					}

					ENode *element = _parse_expression();
					if (element == nullptr) {
						return nullptr;
					}
					an->elements.push_back(element);

					if (!_read_list_separator(TK_BRACKET_CLOSE, "Expected ',' or ']'")) {
						return nullptr;
					}
				}
				expr = an;
			} break;
			case TK_PARENTHESIS_OPEN: {
				// Parentheses only group: they make no node.
				ENode *inner = _parse_expression();
				if (inner == nullptr) {
					return nullptr;
				}
				_get_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.kind != TK_PARENTHESIS_CLOSE) {
					set_parse_error("Expected ')'");
					return nullptr;
				}
				expr = inner;
			} break;
			case TK_IDENTIFIER: {
				const String identifier = tk.value;

				const int32_t saved = read_position;
				_get_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.kind == TK_PARENTHESIS_OPEN) {
					// A call by bare name is always a method of the base
					// instance, even when an input has that name.
					CallNode *func_call = alloc_node<CallNode>();
					func_call->method_name = StringName(identifier);
					func_call->base = alloc_node<SelfNode>();
					if (!_parse_arguments(func_call->arguments)) {
						return nullptr;
					}
					expr = func_call;
				} else {
					read_position = saved;

					int input_index = -1;
					for (int i = 0; i < input_names.size(); i++) {
						if (input_names[i] == identifier) {
							input_index = i;
							break;
						}
					}

					if (input_index != -1) {
						InputNode *input = alloc_node<InputNode>();
						input->input_index = input_index;
						expr = input;
					} else {
						NamedIndexNode *index = alloc_node<NamedIndexNode>();
						SelfNode *self_node = alloc_node<SelfNode>();
						index->base = self_node;
						index->member_name = StringName(identifier);
						expr = index;
					}
				}
			} break;
			case TK_INPUT: {
				InputNode *input = alloc_node<InputNode>();
				input->input_index = int32_t(int64_t(tk.value));
				expr = input;
			} break;
			case TK_SELF: {
				expr = alloc_node<SelfNode>();
			} break;
			case TK_CONSTANT: {
				ConstantNode *constant = alloc_node<ConstantNode>();
				constant->value = tk.value;
				expr = constant;
			} break;
			case TK_BASIC_TYPE: {
				const Variant::Type type = Variant::Type(int32_t(tk.value));

				_get_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.kind != TK_PARENTHESIS_OPEN) {
					set_parse_error("Expected '('");
					return nullptr;
				}

				ConstructorNode *constructor = alloc_node<ConstructorNode>();
				constructor->type_id = type;
				if (!_parse_arguments(constructor->arguments)) {
					return nullptr;
				}
				expr = constructor;
			} break;
			case TK_BUILTIN_FUNC: {
				const StringName function = tk.value;

				_get_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.kind != TK_PARENTHESIS_OPEN) {
					set_parse_error("Expected '('");
					return nullptr;
				}

				BuiltinFuncNode *bifunc = alloc_node<BuiltinFuncNode>();
				bifunc->function_name = function;
				if (!_parse_arguments(bifunc->arguments)) {
					return nullptr;
				}

				// Utility functions have no optional arguments, so a wrong
				// count is known before anything runs.
				if (!Variant::is_utility_function_vararg(function)) {
					const int expected_args = Variant::get_utility_function_argument_count(function);
					if (expected_args != bifunc->arguments.size()) {
						set_parse_error("Builtin func '" + String(function) + "' expects " + String::num_int64(expected_args) + " argument(s).");
						return nullptr;
					}
				}
				expr = bifunc;
			} break;
			case TK_OP_SUB:
			case TK_OP_NOT:
			case TK_OP_BIT_INVERT: {
				ReductionEntry entry;
				entry.is_operator = true;
				entry.operator_id = tk.kind == TK_OP_SUB ? Variant::OP_NEGATE : (tk.kind == TK_OP_NOT ? Variant::OP_NOT : Variant::OP_BIT_NEGATE);
				expression.push_back(entry);
				continue;
			}
			default: {
				set_parse_error("Expected expression.");
				return nullptr;
			}
		}

		// Member reads, calls and indexing on the operand.
		while (true) {
			const int32_t saved = read_position;
			_get_token(tk);
			if (error_set) {
				return nullptr;
			}

			if (tk.kind == TK_PERIOD) {
				_get_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.kind != TK_IDENTIFIER && tk.kind != TK_BUILTIN_FUNC) {
					set_parse_error("Expected identifier after '.'");
					return nullptr;
				}
				const StringName name = tk.value;

				const int32_t before_paren = read_position;
				_get_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.kind == TK_PARENTHESIS_OPEN) {
					CallNode *func_call = alloc_node<CallNode>();
					func_call->method_name = name;
					func_call->base = expr;
					if (!_parse_arguments(func_call->arguments)) {
						return nullptr;
					}
					expr = func_call;
				} else {
					read_position = before_paren;
					NamedIndexNode *index = alloc_node<NamedIndexNode>();
					index->base = expr;
					index->member_name = name;
					expr = index;
				}
			} else if (tk.kind == TK_BRACKET_OPEN) {
				ENode *what = _parse_expression();
				if (what == nullptr) {
					return nullptr;
				}
				_get_token(tk);
				if (error_set) {
					return nullptr;
				}
				if (tk.kind != TK_BRACKET_CLOSE) {
					set_parse_error("Expected ']' at end of index.");
					return nullptr;
				}
				IndexNode *index = alloc_node<IndexNode>();
				index->base = expr;
				index->index_node = what;
				expr = index;
			} else {
				read_position = saved;
				break;
			}
		}

		ReductionEntry operand;
		operand.node = expr;
		expression.push_back(operand);

		// An operator continues the level; anything else ends it.
		const int32_t saved = read_position;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}
		const Variant::Operator op = _binary_operator_of(tk.kind);
		if (op == Variant::OP_MAX) {
			read_position = saved;
			break;
		}
		ReductionEntry entry;
		entry.is_operator = true;
		entry.operator_id = op;
		expression.push_back(entry);
	}

	// Reduce by priority until one operand is left.
	while (expression.size() > 1) {
		int next_op = -1;
		int min_priority = 0x7fffffff;
		bool is_unary = false;
		for (uint32_t i = 0; i < expression.size(); i++) {
			if (!expression[i].is_operator) {
				continue;
			}
			bool unary = false;
			const int priority = _operator_priority(expression[i].operator_id, unary);
			if (priority < min_priority) {
				min_priority = priority;
				next_op = int(i);
				is_unary = unary;
			}
		}

		if (next_op == -1) {
			// Two operands side by side: a prefix operator stood where a
			// binary one was expected.
			set_parse_error("Yet another parser bug....");
			ERR_FAIL_V(nullptr);
		}

		if (is_unary) {
			// Apply the whole run of prefix operators that starts here to
			// the operand after it, innermost first.
			int expr_pos = next_op;
			while (expression[expr_pos].is_operator) {
				expr_pos++;
				if (expr_pos == int(expression.size())) {
					// A level always ends with an operand.
					set_parse_error("Yet another parser bug....");
					ERR_FAIL_V(nullptr);
				}
			}

			for (int i = expr_pos - 1; i >= next_op; i--) {
				OperatorNode *op = alloc_node<OperatorNode>();
				op->operator_id = expression[i].operator_id;
				op->left = expression[i + 1].node;
				op->right = nullptr;

				expression[i].is_operator = false;
				expression[i].node = op;
				expression.remove_at(i + 1);
			}
		} else {
			// A binary operator always follows an operand and is followed
			// by another entry.
			if (next_op < 1 || next_op >= int(expression.size()) - 1 || expression[next_op - 1].is_operator) {
				set_parse_error("Yet another parser bug....");
				ERR_FAIL_V(nullptr);
			}
			if (expression[next_op + 1].is_operator) {
				set_parse_error("Unexpected two consecutive operators.");
				return nullptr;
			}

			OperatorNode *op = alloc_node<OperatorNode>();
			op->operator_id = expression[next_op].operator_id;
			op->left = expression[next_op - 1].node;
			op->right = expression[next_op + 1].node;

			expression[next_op - 1].node = op;
			expression.remove_at(next_op);
			expression.remove_at(next_op);
		}
	}

	return expression[0].node;
}

bool Expression::_tree_exceeds_depth(const ENode *p_root) const {
	// Walked with an explicit stack: this is the check that keeps the
	// recursive evaluator within bounds, so it must not recurse itself.
	struct Pending {
		const ENode *node;
		int depth;
	};
	LocalVector<Pending> stack;
	stack.push_back({ p_root, 1 });

	while (!stack.is_empty()) {
		const Pending current = stack[stack.size() - 1];
		stack.remove_at(stack.size() - 1);
		if (current.node == nullptr) {
			continue;
		}
		if (current.depth > MAX_DEPTH) {
			return true;
		}
		const int child_depth = current.depth + 1;
		auto push_all = [&](const Vector<ENode *> &p_nodes) {
			for (const ENode *child : p_nodes) {
				stack.push_back({ child, child_depth });
			}
		};

		switch (current.node->kind) {
			case ENode::TYPE_INPUT:
			case ENode::TYPE_CONSTANT:
			case ENode::TYPE_SELF:
				break;
			case ENode::TYPE_OPERATOR: {
				const OperatorNode *op = static_cast<const OperatorNode *>(current.node);
				stack.push_back({ op->left, child_depth });
				stack.push_back({ op->right, child_depth });
			} break;
			case ENode::TYPE_INDEX: {
				const IndexNode *index = static_cast<const IndexNode *>(current.node);
				stack.push_back({ index->base, child_depth });
				stack.push_back({ index->index_node, child_depth });
			} break;
			case ENode::TYPE_NAMED_INDEX:
				stack.push_back({ static_cast<const NamedIndexNode *>(current.node)->base, child_depth });
				break;
			case ENode::TYPE_ARRAY:
				push_all(static_cast<const ArrayNode *>(current.node)->elements);
				break;
			case ENode::TYPE_DICTIONARY:
				push_all(static_cast<const DictionaryNode *>(current.node)->entries);
				break;
			case ENode::TYPE_CONSTRUCTOR:
				push_all(static_cast<const ConstructorNode *>(current.node)->arguments);
				break;
			case ENode::TYPE_BUILTIN_FUNC:
				push_all(static_cast<const BuiltinFuncNode *>(current.node)->arguments);
				break;
			case ENode::TYPE_CALL: {
				const CallNode *call = static_cast<const CallNode *>(current.node);
				stack.push_back({ call->base, child_depth });
				push_all(call->arguments);
			} break;
		}
	}
	return false;
}

/*************************************************************************/
/* Evaluator                                                             */
/*************************************************************************/

// The evaluated arguments of one call. Calls take a handful of arguments,
// kept on the stack; only a long list goes to the heap.
struct Expression::EvaluatedArguments {
	static constexpr int INLINE_COUNT = 6;

	Variant inline_values[INLINE_COUNT];
	const Variant *inline_pointers[INLINE_COUNT] = {};
	LocalVector<Variant> heap_values;
	LocalVector<const Variant *> heap_pointers;
	Variant *values = inline_values;
	const Variant **pointers = inline_pointers;
	int count = 0;

	void resize(int p_count) {
		if (p_count > INLINE_COUNT) {
			heap_values.resize(p_count);
			heap_pointers.resize(p_count);
			values = heap_values.ptr();
			pointers = heap_pointers.ptr();
		}
		count = p_count;
		for (int i = 0; i < count; i++) {
			pointers[i] = &values[i];
		}
	}
};

bool Expression::_evaluate_arguments(const Vector<ENode *> &p_nodes, const Array &p_inputs, Object *p_instance, bool p_const_calls_only, EvaluatedArguments &r_arguments, String &r_error_str) {
	r_arguments.resize(p_nodes.size());
	for (int i = 0; i < r_arguments.count; i++) {
		if (evaluate_node(p_nodes[i], p_inputs, p_instance, p_const_calls_only, r_arguments.values[i], r_error_str)) {
			return true;
		}
	}
	return false;
}

bool Expression::_evaluate_call(ENode *p_node, const Array &p_inputs, Object *p_instance, bool p_const_calls_only, Variant &r_ret, String &r_error_str) {
	EvaluatedArguments args;
	Callable::CallError ce;

	switch (p_node->kind) {
		case ENode::TYPE_CONSTRUCTOR: {
			const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
			if (_evaluate_arguments(constructor->arguments, p_inputs, p_instance, p_const_calls_only, args, r_error_str)) {
				return true;
			}

			Variant::construct(constructor->type_id, r_ret, args.pointers, args.count, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(translate_ui_text("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->type_id));
				return true;
			}
		} break;
		case ENode::TYPE_BUILTIN_FUNC: {
			const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
			if (_evaluate_arguments(bifunc->arguments, p_inputs, p_instance, p_const_calls_only, args, r_error_str)) {
				return true;
			}

			r_ret = Variant();
			Variant::call_utility_function(bifunc->function_name, &r_ret, args.pointers, args.count, ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = "Builtin call failed: " + Variant::utility_call_error_text(bifunc->function_name, args.pointers, args.count, ce);
				return true;
			}
		} break;
		case ENode::TYPE_CALL: {
			const CallNode *call = static_cast<const CallNode *>(p_node);

			Variant base;
			if (evaluate_node(call->base, p_inputs, p_instance, p_const_calls_only, base, r_error_str)) {
				return true;
			}
			if (_evaluate_arguments(call->arguments, p_inputs, p_instance, p_const_calls_only, args, r_error_str)) {
				return true;
			}

			if (p_const_calls_only) {
				base.call_const(call->method_name, args.pointers, args.count, r_ret, ce);
			} else {
				base.callp(call->method_name, args.pointers, args.count, r_ret, ce);
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(translate_ui_text("On call to '%s':"), String(call->method_name));
				return true;
			}
		} break;
		default:
			break;
	}
	return false;
}

bool Expression::evaluate_node(ENode *p_node, const Array &p_inputs, Object *p_instance, bool p_const_calls_only, Variant &r_ret, String &r_error_str) {
	switch (p_node->kind) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->input_index < 0 || in->input_index >= p_inputs.size()) {
				r_error_str = vformat(translate_ui_text("Invalid input %d (not passed) in expression"), in->input_index);
				return true;
			}
			r_ret = p_inputs[in->input_index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			if (p_instance == nullptr) {
				r_error_str = translate_ui_text("self can't be used because instance is null (not passed)");
				return true;
			}
			r_ret = p_instance;
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);

			// "and" and "or" are plain operators: both sides always run.
			Variant a;
			if (evaluate_node(op->left, p_inputs, p_instance, p_const_calls_only, a, r_error_str)) {
				return true;
			}
			Variant b;
			if (op->right != nullptr && evaluate_node(op->right, p_inputs, p_instance, p_const_calls_only, b, r_error_str)) {
				return true;
			}

			bool valid = true;
			Variant::evaluate(op->operator_id, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat(translate_ui_text("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->operator_id), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);

			Variant base;
			if (evaluate_node(index->base, p_inputs, p_instance, p_const_calls_only, base, r_error_str)) {
				return true;
			}
			Variant idx;
			if (evaluate_node(index->index_node, p_inputs, p_instance, p_const_calls_only, idx, r_error_str)) {
				return true;
			}

			bool valid = false;
			r_ret = base.get(idx, &valid);
			if (!valid) {
				r_error_str = vformat(translate_ui_text("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);

			Variant base;
			if (evaluate_node(index->base, p_inputs, p_instance, p_const_calls_only, base, r_error_str)) {
				return true;
			}

			bool valid = false;
			r_ret = base.get_named(index->member_name, valid);
			if (!valid) {
				r_error_str = vformat(translate_ui_text("Invalid named index '%s' for base type %s"), String(index->member_name), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *array = static_cast<const ArrayNode *>(p_node);

			Array arr;
			arr.resize(array->elements.size());
			for (int i = 0; i < array->elements.size(); i++) {
				Variant value;
				if (evaluate_node(array->elements[i], p_inputs, p_instance, p_const_calls_only, value, r_error_str)) {
					return true;
				}
				arr[i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);

			Dictionary d;
			for (int i = 0; i + 1 < dictionary->entries.size(); i += 2) {
				Variant key;
				if (evaluate_node(dictionary->entries[i], p_inputs, p_instance, p_const_calls_only, key, r_error_str)) {
					return true;
				}
				Variant value;
				if (evaluate_node(dictionary->entries[i + 1], p_inputs, p_instance, p_const_calls_only, value, r_error_str)) {
					return true;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR:
		case ENode::TYPE_BUILTIN_FUNC:
		case ENode::TYPE_CALL:
			// Kept apart so that the argument buffers do not weigh on every
			// level of the recursion.
			return _evaluate_call(p_node, p_inputs, p_instance, p_const_calls_only, r_ret, r_error_str);
	}
	return false;
}

/*************************************************************************/
/* Script interface                                                      */
/*************************************************************************/

void Expression::_free_node_chain() {
	// Freed one by one rather than each node freeing the next, so that a
	// long chain cannot exhaust the stack.
	while (node_chain != nullptr) {
		ENode *next = node_chain->next_node;
		memdelete(node_chain);
		node_chain = next;
	}
	root_node = nullptr;
}

Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
	_free_node_chain();

	error_text = String();
	error_set = false;
	read_position = 0;
	parse_depth = 0;

	input_names = p_input_names;
	expression_text = p_expression;

	root_node = _parse_expression();
	if (!error_set && root_node != nullptr && _tree_exceeds_depth(root_node)) {
		set_parse_error("Expression is nested too deeply.");
	}
	if (error_set || root_node == nullptr) {
		// Whatever a failed parse built is dropped.
		set_parse_error("Yet another parser bug....");
		_free_node_chain();
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_text));

	execution_failed = false;
	Variant output;
	String error_txt;
	const bool err = evaluate_node(root_node, p_inputs, p_base, p_const_calls_only, output, error_txt);
	if (err) {
		execution_failed = true;
		error_text = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_text);
	}
	return output;
}

bool Expression::has_execute_failed() const {
	return execution_failed;
}

String Expression::get_error_text() const {
	return error_text;
}

void Expression::_bind_methods() {
	ClassDB::bind_method(make_method_definition("parse", "expression", "input_names"), &Expression::parse, Variant(Vector<String>()));
	ClassDB::bind_method(make_method_definition("execute", "inputs", "base_instance", "show_error", "const_calls_only"), &Expression::execute, Variant(Array()), Variant(), true, false);
	ClassDB::bind_method(make_method_definition("has_execute_failed"), &Expression::has_execute_failed);
	ClassDB::bind_method(make_method_definition("get_error_text"), &Expression::get_error_text);
}

Expression::~Expression() {
	_free_node_chain();
}
