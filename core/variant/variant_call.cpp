#include "core/variant/variant_call.h"

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"

#include <bit>

AHashMap<StringName, BuiltinMethodInfo> *builtin_method_info = nullptr;
List<StringName> *builtin_method_names = nullptr;
AHashMap<StringName, LocalVector<BuiltinMethodInfo>> *builtin_compat_method_info = nullptr;

// Shared by the checked form of every method with parameters.
bool builtin_call_gather_arguments(const Variant **p_args, int p_argcount, int p_parameters, const Vector<Variant> &p_defvals, const Variant **r_argv, Callable::CallError &r_error) {
	// Compared unsigned, so that a negative count is too many as well.
	if ((uint32_t)p_argcount > (uint32_t)p_parameters) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = p_parameters;
		return false;
	}

	const int32_t missing = p_parameters - p_argcount;
	const int32_t default_count = (int32_t)p_defvals.size();
	if (missing > default_count) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = p_parameters;
		return false;
	}

	// The missing trailing arguments take the last `missing` defaults.
	for (int32_t i = 0; i < p_parameters; i++) {
		r_argv[i] = i < p_argcount ? p_args[i] : &p_defvals[i - p_argcount + (default_count - missing)];
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

// The record.

uint32_t BuiltinMethodInfo::signature_hash() const {
	uint32_t hash = hash_murmur3_one_32(is_const);
	hash = hash_murmur3_one_32(is_static, hash);
	hash = hash_murmur3_one_32(is_vararg, hash);
	hash = hash_murmur3_one_32(has_return_type, hash);
	if (has_return_type) {
		hash = hash_murmur3_one_32(return_type, hash);
	}
	hash = hash_murmur3_one_32(argument_count, hash);
	for (int32_t i = 0; i < argument_count; i++) {
		hash = hash_murmur3_one_32(get_argument_type(i), hash);
	}
	return hash_fmix32(hash);
}

MethodInfo BuiltinMethodInfo::describe(const StringName &p_name) const {
	MethodInfo info;
	info.name = p_name;
	if (has_return_type) {
		info.return_value.type = return_type;
		if (return_type == Variant::NIL) {
			info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	for (int32_t i = 0; i < argument_count; i++) {
		PropertyInfo argument;
		argument.name = argument_names[i];
		argument.type = get_argument_type(i);
		if (argument.type == Variant::NIL) {
			argument.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		info.arguments.push_back(argument);
	}
	info.default_arguments = default_arguments;
	return info;
}

// Calls by name.

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == OBJECT) {
		// The object is looked up on every call, so that a freed one is
		// refused instead of being called through a stale address.
		Object *object = get_live_object();
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_INSTANCE_NULL;
			return;
		}
		r_ret = object->callp(p_method, p_args, p_argcount, r_error);
		return;
	}

	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = builtin_method_info[type].getptr(p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return;
	}
	method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == OBJECT) {
		Object *object = get_live_object();
		if (object == nullptr) {
			r_error.error = Callable::CallError::CALL_INSTANCE_NULL;
			return;
		}
		r_ret = object->call_const(p_method, p_args, p_argcount, r_error);
		return;
	}

	r_error.error = Callable::CallError::CALL_OK;
	const BuiltinMethodInfo *method = builtin_method_info[type].getptr(p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return;
	}
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST;
		return;
	}
	method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

void Variant::call_static(Variant::Type p_type_number, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	// The type comes from compiled code or from an extension; a number
	// outside the tables names no method.
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	if (unlikely(p_type >= Variant::VARIANT_MAX)) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		ERR_FAIL_UNSIGNED_INDEX(p_type, Variant::VARIANT_MAX);
	}

	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return;
	}
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_INSTANCE_NULL;
		return;
	}
	method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
}

bool Variant::has_method(const StringName &p_method) const {
	if (type == OBJECT) {
		const Object *object = get_live_object();
		return object != nullptr && object->has_method(p_method);
	}
	return builtin_method_info[type].has(p_method);
}

void Variant::_variant_call_error(const String &p_method, const Callable::CallError &p_error) {
	String text;
	switch (p_error.error) {
		case Callable::CallError::CALL_METHOD_NOT_FOUND:
			text = "Invalid method '" + p_method + "' for type '" + get_type_name(type) + "'.";
			break;
		case Callable::CallError::CALL_BAD_ARGUMENT_TYPE:
			text = "Invalid type for argument #" + String::num_int64(p_error.argument) + ", expected '" + get_type_name(Variant::Type(p_error.expected)) + "'.";
			break;
		case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
			text = "Too many arguments for method '" + p_method + "'";
			break;
		// The call has not run in these cases either; saying so keeps a
		// failed call from passing unnoticed.
		case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
			text = "Too few arguments for method '" + p_method + "'";
			break;
		case Callable::CallError::CALL_INSTANCE_NULL:
			text = "Instance is null for method '" + p_method + "'";
			break;
		case Callable::CallError::CALL_METHOD_NOT_CONST:
			text = "Method '" + p_method + "' is not const in a const instance";
			break;
		default:
			return;
	}
	err_print_error_without_message(FUNCTION_STR, __FILE__, __LINE__, text.to_utf8().get_data());
}

// Queries. The type is compared unsigned, so that a negative one is out of
// range as well and is printed as its unsigned value.

bool Variant::has_builtin_method(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return builtin_method_info[p_type].has(p_method);
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptrcall;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method_with_compatibility(Variant::Type p_type_number, const StringName &p_method, uint32_t p_hash) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);

	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	if (method != nullptr && method->signature_hash() == p_hash) {
		return method->ptrcall;
	}

	// A mismatch is the caller's to report: it knows what it asked for.
	const LocalVector<BuiltinMethodInfo> *records = builtin_compat_method_info[p_type].getptr(p_method);
	if (records == nullptr) {
		return nullptr;
	}
	for (const BuiltinMethodInfo &record : *records) {
		if (record.signature_hash() == p_hash) {
			return record.ptrcall;
		}
	}
	return nullptr;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return method->describe(p_method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type_number, const StringName &p_method, int p_argument) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

String Variant::get_builtin_method_argument_name(Variant::Type p_type_number, const StringName &p_method, int p_argument) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, String());
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, String());
	return method->argument_names[p_argument];
}

Vector<Variant> Variant::get_builtin_method_default_arguments(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<Variant>());
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Vector<Variant>());
	return method->default_arguments;
}

bool Variant::has_builtin_method_return_value(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->has_return_type;
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_const(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_const;
}

bool Variant::is_builtin_method_static(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_static;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->signature_hash();
}

Vector<uint32_t> Variant::get_builtin_method_compatibility_hashes(Variant::Type p_type_number, const StringName &p_method) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, Vector<uint32_t>());
	Vector<uint32_t> hashes;
	const LocalVector<BuiltinMethodInfo> *records = builtin_compat_method_info[p_type].getptr(p_method);
	if (records != nullptr) {
		for (const BuiltinMethodInfo &record : *records) {
			hashes.push_back(record.signature_hash());
		}
	}
	return hashes;
}

void Variant::get_builtin_method_list(Variant::Type p_type_number, List<StringName> *p_list) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX(p_type, Variant::VARIANT_MAX);
	for (const StringName &name : builtin_method_names[p_type]) {
		p_list->push_back(name);
	}
}

int Variant::get_builtin_method_count(Variant::Type p_type_number) {
	const uint32_t p_type = std::bit_cast<uint32_t>(p_type_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return builtin_method_names[p_type].size();
}

// The String methods. Each operation takes the receiver first; the
// StringName form of a method runs the same operation on the name's text.

namespace {

struct StringMethods {
	// Comparison, search and slicing.
	static int casecmp_to(const String &p_self, const String &p_to) { return p_self.casecmp_to(p_to); }
	static int nocasecmp_to(const String &p_self, const String &p_to) { return p_self.nocasecmp_to(p_to); }
	static int naturalcasecmp_to(const String &p_self, const String &p_to) { return p_self.naturalcasecmp_to(p_to); }
	static int naturalnocasecmp_to(const String &p_self, const String &p_to) { return p_self.naturalnocasecmp_to(p_to); }
	static int filecasecmp_to(const String &p_self, const String &p_to) { return p_self.filecasecmp_to(p_to); }
	static int filenocasecmp_to(const String &p_self, const String &p_to) { return p_self.filenocasecmp_to(p_to); }
	static int length(const String &p_self) { return p_self.length(); }
	static String substr(const String &p_self, int32_t p_from, int32_t p_len) { return p_self.substr(p_from, p_len); }
	static String get_slice(const String &p_self, const String &p_delimiter, int32_t p_slice) { return p_self.get_slice(p_delimiter, p_slice); }
	// The delimiter is a character code in the low 32 bits.
	static String get_slicec(const String &p_self, int32_t p_delimiter, int32_t p_slice) { return p_self.get_slicec((char32_t)(uint32_t)p_delimiter, p_slice); }
	static int get_slice_count(const String &p_self, const String &p_delimiter) { return p_self.get_slice_count(p_delimiter); }
	static int find(const String &p_self, const String &p_what, int32_t p_from) { return p_self.find(p_what, p_from); }
	static int findn(const String &p_self, const String &p_what, int32_t p_from) { return p_self.findn(p_what, p_from); }
	static int count(const String &p_self, const String &p_what, int32_t p_from, int32_t p_to) { return p_self.count(p_what, p_from, p_to); }
	static int countn(const String &p_self, const String &p_what, int32_t p_from, int32_t p_to) { return p_self.countn(p_what, p_from, p_to); }
	static int rfind(const String &p_self, const String &p_what, int32_t p_from) { return p_self.rfind(p_what, p_from); }
	static int rfindn(const String &p_self, const String &p_what, int32_t p_from) { return p_self.rfindn(p_what, p_from); }
	static bool match(const String &p_self, const String &p_expr) { return p_self.match(p_expr); }
	static bool matchn(const String &p_self, const String &p_expr) { return p_self.matchn(p_expr); }
	static bool begins_with(const String &p_self, const String &p_text) { return p_self.begins_with(p_text); }
	static bool ends_with(const String &p_self, const String &p_text) { return p_self.ends_with(p_text); }
	static bool is_subsequence_of(const String &p_self, const String &p_text) { return p_self.is_subsequence_of(p_text); }
	static bool is_subsequence_ofn(const String &p_self, const String &p_text) { return p_self.is_subsequence_ofn(p_text); }
	static PackedStringArray bigrams(const String &p_self) { return p_self.bigrams(); }
	static float similarity(const String &p_self, const String &p_text) { return p_self.similarity(p_text); }

	// Formatting, replacement and editing. Character codes arrive as the low
	// 32 bits of an int.
	static String format(const String &p_self, const Variant &p_values, const String &p_placeholder) { return p_self.format(p_values, p_placeholder); }
	static String replace(const String &p_self, const String &p_what, const String &p_forwhat) { return p_self.replace(p_what, p_forwhat); }
	static String replacen(const String &p_self, const String &p_what, const String &p_forwhat) { return p_self.replacen(p_what, p_forwhat); }
	static String replace_char(const String &p_self, int32_t p_key, int32_t p_with) { return p_self.replace_char((char32_t)(uint32_t)p_key, (char32_t)(uint32_t)p_with); }
	static String replace_chars(const String &p_self, const String &p_keys, int32_t p_with) { return p_self.replace_chars(p_keys, (char32_t)(uint32_t)p_with); }
	static String remove_char(const String &p_self, int32_t p_what) { return p_self.remove_char((char32_t)(uint32_t)p_what); }
	static String remove_chars(const String &p_self, const String &p_chars) { return p_self.remove_chars(p_chars); }
	static String repeat(const String &p_self, int32_t p_count) { return p_self.repeat(p_count); }
	static String reverse(const String &p_self) { return p_self.reverse(); }
	static String insert(const String &p_self, int32_t p_position, const String &p_what) { return p_self.insert(p_position, p_what); }
	static String erase(const String &p_self, int32_t p_position, int32_t p_chars) { return p_self.erase(p_position, p_chars); }
	static String capitalize(const String &p_self) { return p_self.capitalize(); }
	static String to_camel_case(const String &p_self) { return p_self.to_camel_case(); }

	// Case, split, trim, paths and digests.
	static String to_pascal_case(const String &p_self) { return p_self.to_pascal_case(); }
	static String to_snake_case(const String &p_self) { return p_self.to_snake_case(); }
	static String to_kebab_case(const String &p_self) { return p_self.to_kebab_case(); }
	static PackedStringArray split(const String &p_self, const String &p_delimiter, bool p_allow_empty, int32_t p_maxsplit) { return p_self.split(p_delimiter, p_allow_empty, p_maxsplit); }
	static PackedStringArray rsplit(const String &p_self, const String &p_delimiter, bool p_allow_empty, int32_t p_maxsplit) { return p_self.rsplit(p_delimiter, p_allow_empty, p_maxsplit); }
	static PackedFloat64Array split_floats(const String &p_self, const String &p_delimiter, bool p_allow_empty) { return p_self.split_floats(p_delimiter, p_allow_empty); }
	static String join(const String &p_self, const PackedStringArray &p_parts) { return p_self.join(p_parts); }
	static String to_upper(const String &p_self) { return p_self.to_upper(); }
	static String to_lower(const String &p_self) { return p_self.to_lower(); }
	static String left(const String &p_self, int32_t p_length) { return p_self.left(p_length); }
	static String right(const String &p_self, int32_t p_length) { return p_self.right(p_length); }
	static String strip_edges(const String &p_self, bool p_left, bool p_right) { return p_self.strip_edges(p_left, p_right); }
	static String strip_escapes(const String &p_self) { return p_self.strip_escapes(); }
	static String lstrip(const String &p_self, const String &p_chars) { return p_self.lstrip(p_chars); }
	static String rstrip(const String &p_self, const String &p_chars) { return p_self.rstrip(p_chars); }
	static String get_extension(const String &p_self) { return p_self.get_extension(); }
	static String get_basename(const String &p_self) { return p_self.get_basename(); }
	static String path_join(const String &p_self, const String &p_path) { return p_self.path_join(p_path); }
	// Character codes and hashes are unsigned: widened without sign.
	static uint32_t unicode_at(const String &p_self, int32_t p_at) { return (uint32_t)p_self.unicode_at(p_at); }
	static String indent(const String &p_self, const String &p_prefix) { return p_self.indent(p_prefix); }
	static String dedent(const String &p_self) { return p_self.dedent(); }
	static uint32_t hash(const String &p_self) { return p_self.hash(); }
	static String md5_text(const String &p_self) { return p_self.md5_text(); }
	static String sha1_text(const String &p_self) { return p_self.sha1_text(); }
	static String sha256_text(const String &p_self) { return p_self.sha256_text(); }
	static PackedByteArray md5_buffer(const String &p_self) { return p_self.md5_buffer(); }
	static PackedByteArray sha1_buffer(const String &p_self) { return p_self.sha1_buffer(); }
	static PackedByteArray sha256_buffer(const String &p_self) { return p_self.sha256_buffer(); }
	static bool is_empty(const String &p_self) { return p_self.is_empty(); }
	// find and findn give -1 for an empty text, so nothing contains it.
	static bool contains(const String &p_self, const String &p_what) { return p_self.find(p_what, 0) != -1; }
	static bool containsn(const String &p_self, const String &p_what) { return p_self.findn(p_what, 0) != -1; }
	static bool is_absolute_path(const String &p_self) { return p_self.is_absolute_path(); }
	static bool is_relative_path(const String &p_self) { return p_self.is_relative_path(); }
	static String simplify_path(const String &p_self) { return p_self.simplify_path(); }
	static String get_base_dir(const String &p_self) { return p_self.get_base_dir(); }
	static String get_file(const String &p_self) { return p_self.get_file(); }

	// Escaping, validation and number parsing.
	static String xml_escape(const String &p_self, bool p_escape_quotes) { return p_self.xml_escape(p_escape_quotes); }
	static String xml_unescape(const String &p_self) { return p_self.xml_unescape(); }
	static String uri_encode(const String &p_self) { return p_self.uri_encode(); }
	static String uri_decode(const String &p_self) { return p_self.uri_decode(); }
	static String uri_file_decode(const String &p_self) { return p_self.uri_file_decode(); }
	static String c_escape(const String &p_self) { return p_self.c_escape(); }
	static String c_unescape(const String &p_self) { return p_self.c_unescape(); }
	static String json_escape(const String &p_self) { return p_self.json_escape(); }
	static String validate_node_name(const String &p_self) { return p_self.validate_node_name(); }
	static String validate_filename(const String &p_self) { return p_self.validate_filename(); }
	// Also behind is_valid_identifier: the older name keeps the ASCII rule.
	static bool is_valid_ascii_identifier(const String &p_self) { return p_self.is_valid_ascii_identifier(); }
	static bool is_valid_unicode_identifier(const String &p_self) { return p_self.is_valid_unicode_identifier(); }
	static bool is_valid_int(const String &p_self) { return p_self.is_valid_int(); }
	static bool is_valid_float(const String &p_self) { return p_self.is_valid_float(); }
	static bool is_valid_hex_number(const String &p_self, bool p_with_prefix) { return p_self.is_valid_hex_number(p_with_prefix); }
	static bool is_valid_html_color(const String &p_self) { return p_self.is_valid_html_color(); }
	static bool is_valid_ip_address(const String &p_self) { return p_self.is_valid_ip_address(); }
	static bool is_valid_filename(const String &p_self) { return p_self.is_valid_filename(); }
	static int64_t to_int(const String &p_self) { return p_self.to_int(); }
	static double to_float(const String &p_self) { return p_self.to_float(); }
	static int64_t hex_to_int(const String &p_self) { return p_self.hex_to_int(); }
	static int64_t bin_to_int(const String &p_self) { return p_self.bin_to_int(); }

	// Padding, trimming, byte buffers and hex decoding.
	static String lpad(const String &p_self, int32_t p_min_length, const String &p_character) { return p_self.lpad(p_min_length, p_character); }
	static String rpad(const String &p_self, int32_t p_min_length, const String &p_character) { return p_self.rpad(p_min_length, p_character); }
	static String pad_decimals(const String &p_self, int32_t p_digits) { return p_self.pad_decimals(p_digits); }
	static String pad_zeros(const String &p_self, int32_t p_digits) { return p_self.pad_zeros(p_digits); }
	static String trim_prefix(const String &p_self, const String &p_prefix) { return p_self.trim_prefix(p_prefix); }
	static String trim_suffix(const String &p_self, const String &p_suffix) { return p_self.trim_suffix(p_suffix); }
	static PackedByteArray to_ascii_buffer(const String &p_self) { return p_self.to_ascii_buffer(); }
	static PackedByteArray to_utf8_buffer(const String &p_self) { return p_self.to_utf8_buffer(); }
	static PackedByteArray to_utf16_buffer(const String &p_self) { return p_self.to_utf16_buffer(); }
	static PackedByteArray to_utf32_buffer(const String &p_self) { return p_self.to_utf32_buffer(); }
	static PackedByteArray to_wchar_buffer(const String &p_self) { return p_self.to_wchar_buffer(); }
	static PackedByteArray to_multibyte_char_buffer(const String &p_self, const String &p_encoding) { return p_self.to_multibyte_char_buffer(p_encoding); }
	static PackedByteArray hex_decode(const String &p_self) { return p_self.hex_decode(); }

	// Called on the type.
	static String num_scientific(double p_number) { return String::num_shortest(p_number); }
	static String num(double p_number, int32_t p_decimals) { return String::num(p_number, p_decimals); }
	static String num_int64(int64_t p_number, int32_t p_base, bool p_capitalize_hex) { return String::num_int64(p_number, p_base, p_capitalize_hex); }
	static String num_uint64(uint64_t p_number, int32_t p_base, bool p_capitalize_hex) { return String::num_uint64(p_number, p_base, p_capitalize_hex); }
	// Only the low 32 bits are the character. A code that is no character
	// is reported by the append and stored as U+FFFD, so the result always
	// holds exactly one character.
	static String chr(int32_t p_code) {
		const char32_t character = (char32_t)(uint32_t)p_code;
		String text;
		text.append_utf32(Span<char32_t>(&character, 1));
		return text;
	}
	static String humanize_size(uint64_t p_size) { return String::humanize_size(p_size); }
};

// A String method and, right after it, its StringName form.
template <auto OP>
void register_string_method(const char *p_name, const Vector<String> &p_argnames, const Vector<Variant> &p_def_args) {
	register_builtin_method<BuiltinMethod<String, OP>>(p_name, p_argnames, p_def_args);
	register_builtin_method<BuiltinMethod<StringName, OP>>(p_name, p_argnames, p_def_args);
}

template <auto OP>
void register_string_static_method(const char *p_name, const Vector<String> &p_argnames, const Vector<Variant> &p_def_args) {
	register_builtin_method<BuiltinStaticMethod<String, OP>>(p_name, p_argnames, p_def_args);
}

void register_string_methods() {
	using S = StringMethods;
	const Vector<String> no_args;
	const Vector<Variant> no_defaults;

	register_string_method<&S::casecmp_to>("casecmp_to", { "to" }, no_defaults);
	register_string_method<&S::nocasecmp_to>("nocasecmp_to", { "to" }, no_defaults);
	register_string_method<&S::naturalcasecmp_to>("naturalcasecmp_to", { "to" }, no_defaults);
	register_string_method<&S::naturalnocasecmp_to>("naturalnocasecmp_to", { "to" }, no_defaults);
	register_string_method<&S::filecasecmp_to>("filecasecmp_to", { "to" }, no_defaults);
	register_string_method<&S::filenocasecmp_to>("filenocasecmp_to", { "to" }, no_defaults);
	register_string_method<&S::length>("length", no_args, no_defaults);
	register_string_method<&S::substr>("substr", { "from", "len" }, varray(-1));
	register_string_method<&S::get_slice>("get_slice", { "delimiter", "slice" }, no_defaults);
	register_string_method<&S::get_slicec>("get_slicec", { "delimiter", "slice" }, no_defaults);
	register_string_method<&S::get_slice_count>("get_slice_count", { "delimiter" }, no_defaults);
	register_string_method<&S::find>("find", { "what", "from" }, varray(0));
	register_string_method<&S::findn>("findn", { "what", "from" }, varray(0));
	register_string_method<&S::count>("count", { "what", "from", "to" }, varray(0, 0));
	register_string_method<&S::countn>("countn", { "what", "from", "to" }, varray(0, 0));
	register_string_method<&S::rfind>("rfind", { "what", "from" }, varray(-1));
	register_string_method<&S::rfindn>("rfindn", { "what", "from" }, varray(-1));
	register_string_method<&S::match>("match", { "expr" }, no_defaults);
	register_string_method<&S::matchn>("matchn", { "expr" }, no_defaults);
	register_string_method<&S::begins_with>("begins_with", { "text" }, no_defaults);
	register_string_method<&S::ends_with>("ends_with", { "text" }, no_defaults);
	register_string_method<&S::is_subsequence_of>("is_subsequence_of", { "text" }, no_defaults);
	register_string_method<&S::is_subsequence_ofn>("is_subsequence_ofn", { "text" }, no_defaults);
	register_string_method<&S::bigrams>("bigrams", no_args, no_defaults);
	register_string_method<&S::similarity>("similarity", { "text" }, no_defaults);

	register_string_method<&S::format>("format", { "values", "placeholder" }, varray("{_}"));
	register_string_method<&S::replace>("replace", { "what", "forwhat" }, no_defaults);
	register_string_method<&S::replacen>("replacen", { "what", "forwhat" }, no_defaults);
	register_string_method<&S::replace_char>("replace_char", { "key", "with" }, no_defaults);
	register_string_method<&S::replace_chars>("replace_chars", { "keys", "with" }, no_defaults);
	register_string_method<&S::remove_char>("remove_char", { "what" }, no_defaults);
	register_string_method<&S::remove_chars>("remove_chars", { "chars" }, no_defaults);
	register_string_method<&S::repeat>("repeat", { "count" }, no_defaults);
	register_string_method<&S::reverse>("reverse", no_args, no_defaults);
	register_string_method<&S::insert>("insert", { "position", "what" }, no_defaults);
	register_string_method<&S::erase>("erase", { "position", "chars" }, varray(1));
	register_string_method<&S::capitalize>("capitalize", no_args, no_defaults);
	register_string_method<&S::to_camel_case>("to_camel_case", no_args, no_defaults);

	register_string_method<&S::to_pascal_case>("to_pascal_case", no_args, no_defaults);
	register_string_method<&S::to_snake_case>("to_snake_case", no_args, no_defaults);
	register_string_method<&S::to_kebab_case>("to_kebab_case", no_args, no_defaults);
	register_string_method<&S::split>("split", { "delimiter", "allow_empty", "maxsplit" }, varray("", true, 0));
	register_string_method<&S::rsplit>("rsplit", { "delimiter", "allow_empty", "maxsplit" }, varray("", true, 0));
	register_string_method<&S::split_floats>("split_floats", { "delimiter", "allow_empty" }, varray(true));
	register_string_method<&S::join>("join", { "parts" }, no_defaults);
	register_string_method<&S::to_upper>("to_upper", no_args, no_defaults);
	register_string_method<&S::to_lower>("to_lower", no_args, no_defaults);
	register_string_method<&S::left>("left", { "length" }, no_defaults);
	register_string_method<&S::right>("right", { "length" }, no_defaults);
	register_string_method<&S::strip_edges>("strip_edges", { "left", "right" }, varray(true, true));
	register_string_method<&S::strip_escapes>("strip_escapes", no_args, no_defaults);
	register_string_method<&S::lstrip>("lstrip", { "chars" }, no_defaults);
	register_string_method<&S::rstrip>("rstrip", { "chars" }, no_defaults);
	register_string_method<&S::get_extension>("get_extension", no_args, no_defaults);
	register_string_method<&S::get_basename>("get_basename", no_args, no_defaults);
	register_string_method<&S::path_join>("path_join", { "path" }, no_defaults);
	register_string_method<&S::unicode_at>("unicode_at", { "at" }, no_defaults);
	register_string_method<&S::indent>("indent", { "prefix" }, no_defaults);
	register_string_method<&S::dedent>("dedent", no_args, no_defaults);
	// String only: this block gives a StringName no hash method.
	register_builtin_method<BuiltinMethod<String, &S::hash>>("hash", no_args, no_defaults);
	register_string_method<&S::md5_text>("md5_text", no_args, no_defaults);
	register_string_method<&S::sha1_text>("sha1_text", no_args, no_defaults);
	register_string_method<&S::sha256_text>("sha256_text", no_args, no_defaults);
	register_string_method<&S::md5_buffer>("md5_buffer", no_args, no_defaults);
	register_string_method<&S::sha1_buffer>("sha1_buffer", no_args, no_defaults);
	register_string_method<&S::sha256_buffer>("sha256_buffer", no_args, no_defaults);
	register_string_method<&S::is_empty>("is_empty", no_args, no_defaults);
	register_string_method<&S::contains>("contains", { "what" }, no_defaults);
	register_string_method<&S::containsn>("containsn", { "what" }, no_defaults);
	register_string_method<&S::is_absolute_path>("is_absolute_path", no_args, no_defaults);
	register_string_method<&S::is_relative_path>("is_relative_path", no_args, no_defaults);
	register_string_method<&S::simplify_path>("simplify_path", no_args, no_defaults);
	register_string_method<&S::get_base_dir>("get_base_dir", no_args, no_defaults);
	register_string_method<&S::get_file>("get_file", no_args, no_defaults);

	register_string_method<&S::xml_escape>("xml_escape", { "escape_quotes" }, varray(false));
	register_string_method<&S::xml_unescape>("xml_unescape", no_args, no_defaults);
	register_string_method<&S::uri_encode>("uri_encode", no_args, no_defaults);
	register_string_method<&S::uri_decode>("uri_decode", no_args, no_defaults);
	register_string_method<&S::uri_file_decode>("uri_file_decode", no_args, no_defaults);
	register_string_method<&S::c_escape>("c_escape", no_args, no_defaults);
	register_string_method<&S::c_unescape>("c_unescape", no_args, no_defaults);
	register_string_method<&S::json_escape>("json_escape", no_args, no_defaults);
	register_string_method<&S::validate_node_name>("validate_node_name", no_args, no_defaults);
	register_string_method<&S::validate_filename>("validate_filename", no_args, no_defaults);
	register_string_method<&S::is_valid_ascii_identifier>("is_valid_ascii_identifier", no_args, no_defaults);
	register_string_method<&S::is_valid_unicode_identifier>("is_valid_unicode_identifier", no_args, no_defaults);
	register_string_method<&S::is_valid_ascii_identifier>("is_valid_identifier", no_args, no_defaults);
	register_string_method<&S::is_valid_int>("is_valid_int", no_args, no_defaults);
	register_string_method<&S::is_valid_float>("is_valid_float", no_args, no_defaults);
	register_string_method<&S::is_valid_hex_number>("is_valid_hex_number", { "with_prefix" }, varray(false));
	register_string_method<&S::is_valid_html_color>("is_valid_html_color", no_args, no_defaults);
	register_string_method<&S::is_valid_ip_address>("is_valid_ip_address", no_args, no_defaults);
	register_string_method<&S::is_valid_filename>("is_valid_filename", no_args, no_defaults);
	register_string_method<&S::to_int>("to_int", no_args, no_defaults);
	register_string_method<&S::to_float>("to_float", no_args, no_defaults);
	register_string_method<&S::hex_to_int>("hex_to_int", no_args, no_defaults);
	register_string_method<&S::bin_to_int>("bin_to_int", no_args, no_defaults);

	register_string_method<&S::lpad>("lpad", { "min_length", "character" }, varray(" "));
	register_string_method<&S::rpad>("rpad", { "min_length", "character" }, varray(" "));
	register_string_method<&S::pad_decimals>("pad_decimals", { "digits" }, no_defaults);
	register_string_method<&S::pad_zeros>("pad_zeros", { "digits" }, no_defaults);
	register_string_method<&S::trim_prefix>("trim_prefix", { "prefix" }, no_defaults);
	register_string_method<&S::trim_suffix>("trim_suffix", { "suffix" }, no_defaults);
	register_string_method<&S::to_ascii_buffer>("to_ascii_buffer", no_args, no_defaults);
	register_string_method<&S::to_utf8_buffer>("to_utf8_buffer", no_args, no_defaults);
	register_string_method<&S::to_utf16_buffer>("to_utf16_buffer", no_args, no_defaults);
	register_string_method<&S::to_utf32_buffer>("to_utf32_buffer", no_args, no_defaults);
	register_string_method<&S::to_wchar_buffer>("to_wchar_buffer", no_args, no_defaults);
	register_string_method<&S::to_multibyte_char_buffer>("to_multibyte_char_buffer", { "encoding" }, varray(""));
	register_string_method<&S::hex_decode>("hex_decode", no_args, no_defaults);

	// The static constructors close the String methods; they have no
	// StringName form.
	register_string_static_method<&S::num_scientific>("num_scientific", { "number" }, no_defaults);
	register_string_static_method<&S::num>("num", { "number", "decimals" }, varray(-1));
	register_string_static_method<&S::num_int64>("num_int64", { "number", "base", "capitalize_hex" }, varray(10, false));
	register_string_static_method<&S::num_uint64>("num_uint64", { "number", "base", "capitalize_hex" }, varray(10, false));
	register_string_static_method<&S::chr>("chr", { "code" }, no_defaults);
	register_string_static_method<&S::humanize_size>("humanize_size", { "size" }, no_defaults);
}

} // namespace

// Start-up and shutdown.

void Variant::register_builtin_methods() {
	builtin_method_info = memnew_arr_template<AHashMap<StringName, BuiltinMethodInfo>>(Variant::VARIANT_MAX);
	builtin_method_names = memnew_arr_template<List<StringName>>(Variant::VARIANT_MAX);
	builtin_compat_method_info = memnew_arr_template<AHashMap<StringName, LocalVector<BuiltinMethodInfo>>>(Variant::VARIANT_MAX);

	register_string_methods();
}

void Variant::unregister_builtin_methods() {
	memdelete_arr(builtin_method_names);
	builtin_method_names = nullptr;
	memdelete_arr(builtin_method_info);
	builtin_method_info = nullptr;
	memdelete_arr(builtin_compat_method_info);
	builtin_compat_method_info = nullptr;
}
