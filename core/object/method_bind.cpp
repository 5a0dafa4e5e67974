#include "core/object/method_bind.h"

#include "core/error/error_macros.h"
#include "core/object/method_bind_common.h"

#include <atomic>

// Binds are made during class registration, and two classes may register on
// two threads at once; the counter is atomic so that ids stay unique.
static std::atomic<int> _method_bind_id_counter{ 0 };

MethodBind::MethodBind() {
	method_id = _method_bind_id_counter.fetch_add(1, std::memory_order_relaxed);
}

MethodBind::~MethodBind() {
	memdelete_arr(argument_types);
	argument_types = nullptr;
}

void MethodBind::set_argument_count_and_types(int p_count) {
	argument_count = p_count;
	memdelete_arr(argument_types);
	argument_types = memnew_arr_template<Variant::Type>((size_t)p_count + 1);
	// A failed allocation has been reported; the bind then answers Nil for
	// every type (get_argument_type) rather than reading through null.
	if (argument_types == nullptr) {
		return;
	}
	for (int i = -1; i < p_count; i++) {
		argument_types[i + 1] = compute_argument_type(i);
	}
}

Variant::Type MethodBind::get_argument_type(int p_argument) const {
	ERR_FAIL_COND_V(p_argument < -1 || p_argument >= argument_count, Variant::NIL);
	if (unlikely(argument_types == nullptr)) {
		return Variant::NIL;
	}
	return argument_types[p_argument + 1];
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());

	PropertyInfo info = compute_argument_info(p_argument);
	if (info.name.is_empty()) {
		if (p_argument < argument_names.size()) {
			info.name = argument_names[p_argument];
		} else {
			info.name = String("_unnamed_arg") + String::num_int64(p_argument);
		}
	}
	return info;
}

PropertyInfo MethodBind::get_return_info() const {
	return compute_argument_info(-1);
}

uint32_t MethodBind::get_method_flags() const {
	uint32_t flags = hint_flags;
	if (const_flag) {
		flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg()) {
		flags |= METHOD_FLAG_VARARG;
	}
	if (static_flag) {
		flags |= METHOD_FLAG_STATIC;
	}
	return flags;
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = default_arguments.size();
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_value = get_return_info();
	mi.flags = get_method_flags();
	for (int i = 0; i < argument_count; i++) {
		mi.arguments.push_back(get_argument_info(i));
	}
	mi.default_arguments = default_arguments;
	return mi.signature_hash();
}

StringName enum_qualified_name(const String &p_qualified_name) {
	// Split at "::", dropping empty parts.
	Vector<String> parts;
	int from = 0;
	const int length = p_qualified_name.length();
	while (from <= length) {
		int end = p_qualified_name.find("::", from);
		if (end < 0) {
			end = length;
		}
		if (end > from) {
			parts.push_back(p_qualified_name.substr(from, end - from));
		}
		from = end + 2;
	}

	const int first = parts.size() >= 3 ? parts.size() - 2 : 0;
	String name;
	for (int i = first; i < parts.size(); i++) {
		if (i > first) {
			name += ".";
		}
		name += parts[i];
	}
	return StringName(name);
}
