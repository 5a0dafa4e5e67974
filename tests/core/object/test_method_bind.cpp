#include "core/object/method_bind.h"

#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

enum class BindMode {
	MODE_A,
	MODE_B,
};

enum BindFlags {
	BIND_FLAG_X = 1,
	BIND_FLAG_Y = 2,
};

} // namespace

DECLARE_ENUM_TYPE(BindMode)
DECLARE_BITFIELD_TYPE(BindFlags)

namespace {

class BindTarget : public Object {
	NRCLASS(BindTarget, Object);

public:
	int calls = 0;
	int64_t a = 0;
	int64_t b = 0;
	int64_t c = 0;
	String text;
	Object *received = nullptr;
	Variant last_variant;

	void set3(int p_a, int p_b, int p_c) {
		calls++;
		a = p_a;
		b = p_b;
		c = p_c;
	}
	void touch() { calls++; }
	void take_object(BindTarget *p_object) {
		calls++;
		received = p_object;
	}
	int64_t sum3(int p_a, int16_t p_b, int64_t p_c) const { return p_a + p_b + p_c; }
	String join(const String &p_text, const StringName &p_name, int p_count) const {
		String out = p_text + String(p_name);
		for (int i = 0; i < p_count; i++) {
			out += "!";
		}
		return out;
	}
	Vector3 scale(const Vector3 &p_v, float p_f) const { return p_v * p_f; }
	Variant echo(const Variant &p_value) {
		last_variant = p_value;
		return p_value;
	}
	bool negate(bool p_value) const { return !p_value; }
	int32_t minus_one() const { return -1; }
	uint32_t max_u32() const { return 0xFFFFFFFFu; }
	double halve(double p_value) const { return p_value / 2.0; }
	BindMode flip(BindMode p_mode) const { return p_mode == BindMode::MODE_A ? BindMode::MODE_B : BindMode::MODE_A; }
	BitField<BindFlags> with_y(BitField<BindFlags> p_flags) const { return BitField<BindFlags>((int64_t)p_flags | BIND_FLAG_Y); }
	Error fail_if(bool p_fail) const { return p_fail ? ERR_INVALID_PARAMETER : OK; }
	ObjectID id_of(Object *p_object) const { return p_object ? p_object->get_instance_id() : ObjectID(); }
	BindTarget *self() { return this; }
	Array pack(const Array &p_a, const Dictionary &p_d, const PackedInt32Array &p_p) const {
		Array out;
		out.push_back(p_a.size());
		out.push_back(p_d.size());
		out.push_back(p_p.size());
		return out;
	}
	String concat4(const String &p_a, const String &p_b, const StringName &p_c, const String &p_d) const { return p_a + p_b + String(p_c) + p_d; }
	double mix5(int8_t p_a, uint16_t p_b, int64_t p_c, double p_d, bool p_e) { return p_e ? p_a + p_b + p_c + p_d : 0.0; }
	virtual int64_t kind() const { return 1; }
	int64_t sum13(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8, int p9, int p10, int p11, int p12) const {
		return p0 + p1 * 2 + p2 * 3 + p3 * 4 + p4 * 5 + p5 * 6 + p6 * 7 + p7 * 8 + p8 * 9 + p9 * 10 + p10 * 11 + p11 * 12 + p12 * 13;
	}

	static int64_t static_add(int p_a, int p_b) { return p_a + p_b; }
	static inline int64_t static_seen = 0;
	static void static_store(int64_t p_value) { static_seen = p_value; }

	int vararg_seen_count = -1;
	const Variant **vararg_seen_args = nullptr;
	Variant vararg_sum(const Variant **p_args, int p_count, Callable::CallError &r_error) {
		vararg_seen_count = p_count;
		vararg_seen_args = p_args;
		int64_t sum = 0;
		for (int i = 0; i < p_count; i++) {
			sum += (int64_t)*p_args[i];
		}
		r_error.error = Callable::CallError::CALL_OK;
		return sum;
	}
	void vararg_void(const Variant **, int p_count, Callable::CallError &r_error) {
		vararg_seen_count = p_count;
		r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST; // Left for the caller to see.
	}
	Error vararg_error(const Variant **, int, Callable::CallError &) { return ERR_BUSY; }
};

class BindTargetDerived : public BindTarget {
	NRCLASS(BindTargetDerived, BindTarget);

public:
	int64_t kind() const override { return 2; }
};

class BindUnrelated : public Object {
	NRCLASS(BindUnrelated, Object);
};

class BindCounted : public RefCounted {
	NRCLASS(BindCounted, RefCounted);

public:
	int64_t value = 7;
};

class BindRefTarget : public Object {
	NRCLASS(BindRefTarget, Object);

public:
	int64_t seen_refs = -1;
	int64_t read(const Ref<BindCounted> &p_ref) {
		seen_refs = p_ref.is_valid() ? p_ref->get_reference_count() : 0;
		return p_ref.is_valid() ? p_ref->value : -1;
	}
	Ref<BindCounted> make() const {
		Ref<BindCounted> r;
		r.instantiate();
		r->value = 42;
		return r;
	}
};

// Owns a bind and gives it what the class database gives a bind it accepts.
struct BindHolder {
	std::unique_ptr<MethodBind, void (*)(MethodBind *)> bind;

	explicit BindHolder(MethodBind *p_bind, const char *p_name = "m", const Vector<StringName> &p_names = Vector<StringName>(), const Vector<Variant> &p_defaults = Vector<Variant>()) :
			bind(p_bind, [](MethodBind *p) { memdelete(p); }) {
		bind->set_name(p_name);
		if (!p_names.is_empty()) {
			bind->set_argument_names(p_names);
		}
		bind->set_default_arguments(p_defaults);
	}
	MethodBind *operator->() const { return bind.get(); }
};

Variant call_bind(const MethodBind *p_bind, Object *p_object, const Vector<Variant> &p_args, Callable::CallError &r_error) {
	const Variant *ptrs[16];
	for (int i = 0; i < p_args.size(); i++) {
		ptrs[i] = &p_args[i];
	}
	return p_bind->call(p_object, ptrs, p_args.size(), r_error);
}

// The pointer-call form of a Variant's value: scalars as their 64-bit
// storage, objects as a slot holding the address, other values as themselves.
const void *pointer_call_argument(const Variant &p_value, Object **r_slot) {
	switch (p_value.get_type()) {
		case Variant::BOOL:
			return VariantInternal::get_bool(&p_value);
		case Variant::INT:
			return VariantInternal::get_int(&p_value);
		case Variant::FLOAT:
			return VariantInternal::get_float(&p_value);
		case Variant::STRING:
			return VariantInternal::get_inline<String>(&p_value);
		case Variant::STRING_NAME:
			return VariantInternal::get_inline<StringName>(&p_value);
		case Variant::VECTOR2I:
			return VariantInternal::get_inline<Vector2i>(&p_value);
		case Variant::VECTOR3:
			return VariantInternal::get_inline<Vector3>(&p_value);
		case Variant::DICTIONARY:
			return VariantInternal::get_inline<Dictionary>(&p_value);
		case Variant::ARRAY:
			return VariantInternal::get_inline<Array>(&p_value);
		case Variant::PACKED_INT32_ARRAY:
			return VariantInternal::get_packed_array<int32_t>(&p_value);
		case Variant::OBJECT:
			*r_slot = p_value.get_live_object();
			return r_slot;
		default:
			ADD_FAILURE() << "no pointer-call form for type " << p_value.get_type();
			return nullptr;
	}
}

// A Variant already holding a value of the return types used below, as the
// caller of a validated call prepares it.
Variant empty_value_of(Variant::Type p_type) {
	switch (p_type) {
		case Variant::BOOL:
			return false;
		case Variant::INT:
			return int64_t(0);
		case Variant::FLOAT:
			return 0.0;
		case Variant::STRING:
			return String();
		case Variant::VECTOR3:
			return Vector3();
		case Variant::ARRAY:
			return Array();
		case Variant::NIL:
			return Variant();
		default:
			ADD_FAILURE() << "no empty value for type " << p_type;
			return Variant();
	}
}

class MethodBindTest : public testing::Test {
protected:
	BindTarget *target = nullptr;

	void SetUp() override { target = memnew(BindTarget); }
	void TearDown() override { memdelete(target); }
};

} // namespace

TEST_F(MethodBindTest, DefaultsFillTheMissingTrailingArguments) {
	BindHolder bind(create_method_bind(&BindTarget::set3), "set3", { "a", "b", "c" }, { 1, 2 });

	struct Case {
		Vector<Variant> args;
		int64_t a, b, c;
	};
	const Case cases[] = {
		{ { 10 }, 10, 1, 2 },
		{ { 10, 20 }, 10, 20, 2 },
		{ { 10, 20, 30 }, 10, 20, 30 },
	};
	for (const Case &k : cases) {
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_METHOD_NOT_CONST;
		const Variant ret = call_bind(bind.bind.get(), target, k.args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
		EXPECT_EQ(target->a, k.a);
		EXPECT_EQ(target->b, k.b);
		EXPECT_EQ(target->c, k.c);
	}
	EXPECT_EQ(target->calls, 3);
}

TEST_F(MethodBindTest, WrongCountsFailWithTheFullParameterCount) {
	BindHolder with_defaults(create_method_bind(&BindTarget::set3), "set3", {}, { 1, 2 });
	BindHolder without_params(create_method_bind(&BindTarget::touch), "touch");

	struct Case {
		const MethodBind *bind;
		Vector<Variant> args;
		int count;
		Callable::CallError::Error error;
		int expected;
	};
	const Case cases[] = {
		{ with_defaults.bind.get(), {}, 0, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 3 },
		{ with_defaults.bind.get(), { 1, 2, 3, 4 }, 4, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 3 },
		{ with_defaults.bind.get(), { 1 }, -1, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 3 },
		{ without_params.bind.get(), { 1 }, 1, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0 },
	};
	for (const Case &k : cases) {
		const Variant *ptrs[8];
		for (int i = 0; i < k.args.size(); i++) {
			ptrs[i] = &k.args[i];
		}
		Callable::CallError ce;
		ce.argument = 77;
		const Variant ret = k.bind->call(target, ptrs, k.count, ce);
		EXPECT_EQ(ce.error, k.error) << "count " << k.count;
		EXPECT_EQ(ce.expected, k.expected);
		EXPECT_EQ(ce.argument, 77) << "count failures leave the argument index alone";
		EXPECT_EQ(ret.get_type(), Variant::NIL);
	}
	EXPECT_EQ(target->calls, 0);
}

TEST_F(MethodBindTest, TypeFailuresNameTheLastBadArgumentAndStillCall) {
	BindHolder bind(create_method_bind(&BindTarget::set3), "set3");

	Callable::CallError ce;
	// Strings do not convert strictly to int; the float does.
	call_bind(bind.bind.get(), target, { "x", Vector2(), 3.9 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(ce.expected, Variant::INT);
	EXPECT_EQ(target->calls, 1);
	EXPECT_EQ(target->a, 0);
	EXPECT_EQ(target->b, 0);
	EXPECT_EQ(target->c, 3);

	// A Variant parameter takes anything.
	BindHolder echo(create_method_bind(&BindTarget::echo), "echo");
	for (const Variant &v : Vector<Variant>{ Variant(), Variant(5), Variant("t"), Variant(Vector3(1, 2, 3)), Variant(Array()) }) {
		Callable::CallError ok;
		EXPECT_EQ(call_bind(echo.bind.get(), target, { v }, ok), v);
		EXPECT_EQ(ok.error, Callable::CallError::CALL_OK);
	}
}

TEST_F(MethodBindTest, ObjectParametersTestTheClass) {
	BindHolder bind(create_method_bind(&BindTarget::take_object), "take_object");
	BindUnrelated *unrelated = memnew(BindUnrelated);
	BindTargetDerived *derived = memnew(BindTargetDerived);

	Callable::CallError ce;
	target->received = target;
	call_bind(bind.bind.get(), target, { Variant(unrelated) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, Variant::OBJECT);
	EXPECT_EQ(target->received, nullptr) << "an object of another class arrives as null";
	EXPECT_EQ(target->calls, 1);

	const Variant accepted[] = { Variant(), Variant((Object *)nullptr), Variant(derived) };
	const Object *expected[] = { nullptr, nullptr, derived };
	for (int i = 0; i < 3; i++) {
		Callable::CallError ok;
		target->received = target;
		call_bind(bind.bind.get(), target, { accepted[i] }, ok);
		EXPECT_EQ(ok.error, Callable::CallError::CALL_OK) << i;
		EXPECT_EQ(target->received, expected[i]) << i;
	}

	// A freed object is no object: it passes as null and is never touched.
	Variant stale = Variant(derived);
	memdelete(derived);
	Callable::CallError freed;
	target->received = target;
	call_bind(bind.bind.get(), target, { stale }, freed);
	EXPECT_EQ(freed.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(target->received, nullptr);

	memdelete(unrelated);
}

// Each row calls one bound method through the three paths and expects the
// same result from each.
TEST_F(MethodBindTest, ThreePathsAgree) {
	struct Row {
		MethodBind *bind;
		Vector<Variant> args;
		Variant expected;
	};
	BindTarget *other = memnew(BindTarget);
	PackedInt32Array packed;
	packed.push_back(1);
	packed.push_back(2);
	Dictionary dict;
	dict["k"] = 1;

	Row rows[] = {
		{ create_method_bind(&BindTarget::sum3), { 1, 20, int64_t(300000000000) }, int64_t(300000000021) },
		{ create_method_bind(&BindTarget::join), { "ab", StringName("cd"), 2 }, "abcd!!" },
		{ create_method_bind(&BindTarget::scale), { Vector3(1, 2, 3), 0.5 }, Vector3(0.5, 1, 1.5) },
		{ create_method_bind(&BindTarget::echo), { Vector2i(4, 5) }, Vector2i(4, 5) },
		{ create_method_bind(&BindTarget::negate), { true }, false },
		{ create_method_bind(&BindTarget::halve), { 3.0 }, 1.5 },
		{ create_method_bind(&BindTarget::flip), { int64_t(0) }, int64_t(1) },
		{ create_method_bind(&BindTarget::with_y), { int64_t(BIND_FLAG_X) }, int64_t(3) },
		{ create_method_bind(&BindTarget::fail_if), { true }, int64_t(ERR_INVALID_PARAMETER) },
		{ create_method_bind(&BindTarget::id_of), { Variant(other) }, Variant(other->get_instance_id()) },
		{ create_method_bind(&BindTarget::pack), { Array({ 1, 2, 3 }), dict, packed }, Array({ 3, 1, 2 }) },
		{ create_method_bind(&BindTarget::concat4), { "a", "b", StringName("c"), "d" }, "abcd" },
		{ create_method_bind(&BindTarget::mix5), { -3, 40000, int64_t(1) << 40, 0.5, true }, double(-3 + 40000 + (int64_t(1) << 40)) + 0.5 },
		{ create_method_bind(&BindTarget::sum13), { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, int64_t(91) },
		{ create_static_method_bind(&BindTarget::static_add), { 2, 40 }, int64_t(42) },
	};

	for (Row &row : rows) {
		BindHolder bind(row.bind, "row");
		const int n = row.args.size();
		const Variant *ptrs[16];
		for (int i = 0; i < n; i++) {
			ptrs[i] = &row.args[i];
		}

		Callable::CallError ce;
		const Variant via_call = bind->call(target, ptrs, n, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << utf8(via_call.stringify());
		EXPECT_EQ(via_call, row.expected) << utf8(row.expected.stringify());

		// The validated call: the result Variant is set to the return type first.
		Variant validated = empty_value_of(bind->get_argument_type(-1));
		bind->validated_call(target, ptrs, &validated);
		EXPECT_EQ(validated, row.expected) << utf8(row.expected.stringify());

		// The pointer call, with each argument in its pointer-call form.
		Object *object_slots[16];
		const void *raw[16];
		for (int i = 0; i < n; i++) {
			// A Variant parameter takes the Variant itself.
			raw[i] = bind->get_argument_type(i) == Variant::NIL ? &row.args[i] : pointer_call_argument(row.args[i], &object_slots[i]);
		}
		Variant via_ptr;
		switch (bind->get_argument_type(-1)) {
			case Variant::INT: {
				int64_t r = 0;
				bind->ptrcall(target, raw, &r);
				via_ptr = r;
			} break;
			case Variant::FLOAT: {
				double r = 0;
				bind->ptrcall(target, raw, &r);
				via_ptr = r;
			} break;
			case Variant::BOOL: {
				uint8_t r = 7;
				bind->ptrcall(target, raw, &r);
				EXPECT_LE(r, 1);
				via_ptr = r != 0;
			} break;
			case Variant::STRING: {
				String r;
				bind->ptrcall(target, raw, &r);
				via_ptr = r;
			} break;
			case Variant::VECTOR3: {
				Vector3 r;
				bind->ptrcall(target, raw, &r);
				via_ptr = r;
			} break;
			case Variant::ARRAY: {
				Array r;
				bind->ptrcall(target, raw, &r);
				via_ptr = r;
			} break;
			default: {
				// A Variant result.
				Variant r;
				bind->ptrcall(target, raw, &r);
				via_ptr = r;
			} break;
		}
		EXPECT_EQ(via_ptr, row.expected) << utf8(row.expected.stringify());
	}
	memdelete(other);
}

TEST_F(MethodBindTest, PointerCallWidensIntegersByTheirSignedness) {
	BindHolder minus(create_method_bind(&BindTarget::minus_one), "minus_one");
	BindHolder umax(create_method_bind(&BindTarget::max_u32), "max_u32");
	int64_t r = 0;
	minus->ptrcall(target, nullptr, &r);
	EXPECT_EQ(r, -1);
	umax->ptrcall(target, nullptr, &r);
	EXPECT_EQ(r, int64_t(0xFFFFFFFF));

	// A 16-bit parameter takes the low bits of its 64-bit slot.
	BindHolder sum(create_method_bind(&BindTarget::sum3), "sum3");
	const int64_t a = 1, b = 0x10002, c = 0;
	const void *args[] = { &a, &b, &c };
	sum->ptrcall(target, args, &r);
	EXPECT_EQ(r, 3);
}

TEST_F(MethodBindTest, VirtualMethodsReachTheOverride) {
	BindHolder bind(create_method_bind(&BindTarget::kind), "kind");
	BindTargetDerived *derived = memnew(BindTargetDerived);
	Callable::CallError ce;
	EXPECT_EQ(int64_t(bind->call(target, nullptr, 0, ce)), 1);
	EXPECT_EQ(int64_t(bind->call(derived, nullptr, 0, ce)), 2);
	int64_t r = 0;
	bind->ptrcall(derived, nullptr, &r);
	EXPECT_EQ(r, 2);
	memdelete(derived);
}

TEST_F(MethodBindTest, ObjectResultsAndReferences) {
	BindHolder self(create_method_bind(&BindTarget::self), "self");
	EXPECT_TRUE(self->is_return_type_raw_object_ptr());
	Callable::CallError ce;
	EXPECT_EQ(self->call(target, nullptr, 0, ce).get_live_object(), target);
	Variant validated = Variant((Object *)nullptr);
	self->validated_call(target, nullptr, &validated);
	EXPECT_EQ(validated.get_live_object(), target);
	EXPECT_EQ(validated.get_type(), Variant::OBJECT);

	BindRefTarget *holder = memnew(BindRefTarget);
	BindHolder read(create_method_bind(&BindRefTarget::read), "read");
	BindHolder make(create_method_bind(&BindRefTarget::make), "make");
	EXPECT_FALSE(make->is_return_type_raw_object_ptr());

	Ref<BindCounted> counted;
	counted.instantiate();
	{
		const Variant arg = Variant(counted.ptr()); // Holds a reference of its own.
		const Variant *ptrs[] = { &arg };
		EXPECT_EQ(int64_t(read->call(holder, ptrs, 1, ce)), 7);
		EXPECT_EQ(holder->seen_refs, 3) << "the handle, the Variant and the call's own Ref";
		Variant validated_ret = int64_t(0);
		read->validated_call(holder, ptrs, &validated_ret);
		EXPECT_EQ(int64_t(validated_ret), 7);
		EXPECT_EQ(holder->seen_refs, 3);
		EXPECT_EQ(counted->get_reference_count(), 2) << "the call's Ref is released after it";

		// The pointer call reads the slot of a Ref handle.
		const void *raw[] = { &counted };
		int64_t r = 0;
		read->ptrcall(holder, raw, &r);
		EXPECT_EQ(r, 7);
		EXPECT_EQ(counted->get_reference_count(), 2);
	}
	EXPECT_EQ(counted->get_reference_count(), 1);

	// Objects of another class give an empty Ref without an argument error.
	const Variant wrong = Variant(target);
	const Variant *wrong_ptrs[] = { &wrong };
	EXPECT_EQ(int64_t(read->call(holder, wrong_ptrs, 1, ce)), -1);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// A Ref result: the Variant keeps the new object alive, the pointer call
	// assigns over the handle.
	const Variant made = make->call(holder, nullptr, 0, ce);
	BindCounted *made_object = static_cast<BindCounted *>(made.get_live_object());
	ASSERT_NE(made_object, nullptr);
	EXPECT_EQ(made_object->value, 42);
	EXPECT_EQ(made_object->get_reference_count(), 1);
	Ref<BindCounted> slot = counted;
	make->ptrcall(holder, nullptr, &slot);
	EXPECT_EQ(slot->value, 42);
	EXPECT_EQ(slot->get_reference_count(), 1);
	EXPECT_EQ(counted->get_reference_count(), 1);

	memdelete(holder);
}

TEST_F(MethodBindTest, StaticBindsIgnoreTheObject) {
	BindHolder bind(create_static_method_bind(&BindTarget::static_store), "static_store");
	EXPECT_TRUE(bind->is_static());
	EXPECT_EQ(bind->get_method_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	Callable::CallError ce;
	call_bind(bind.bind.get(), nullptr, { 99 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(BindTarget::static_seen, 99);
	const int64_t v = 5;
	const void *args[] = { &v };
	bind->ptrcall(nullptr, args, nullptr);
	EXPECT_EQ(BindTarget::static_seen, 5);
}

TEST_F(MethodBindTest, DescriptionsOfParametersAndResults) {
	BindHolder sum(create_method_bind(&BindTarget::sum3), "sum3", { "first", "" });
	EXPECT_EQ(sum->get_argument_count(), 3);
	EXPECT_EQ(sum->get_instance_class(), StringName("BindTarget"));
	EXPECT_TRUE(sum->is_const());
	EXPECT_TRUE(sum->has_return());
	EXPECT_EQ(sum->get_method_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	EXPECT_EQ(utf8(sum->get_argument_info(0).name), "first");
	EXPECT_EQ(utf8(sum->get_argument_info(1).name), "") << "a stored empty name stays empty";
	EXPECT_EQ(utf8(sum->get_argument_info(2).name), "_unnamed_arg2");
	EXPECT_EQ(sum->get_argument_meta(-1), METHOD_ARG_METADATA_INT_IS_INT64);
	EXPECT_EQ(sum->get_argument_meta(0), METHOD_ARG_METADATA_INT_IS_INT32);
	EXPECT_EQ(sum->get_argument_meta(1), METHOD_ARG_METADATA_INT_IS_INT16);
	EXPECT_EQ(sum->get_argument_meta(3), METHOD_ARG_METADATA_NONE);
	EXPECT_EQ(sum->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(sum->get_return_info().type, Variant::INT);

	struct Row {
		MethodBind *bind;
		int index;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
		const char *class_name;
		int meta;
	};
	const Row rows[] = {
		{ create_method_bind(&BindTarget::echo), 0, Variant::NIL, PROPERTY_HINT_NONE, "", 131078, "", 0 },
		{ create_method_bind(&BindTarget::echo), -1, Variant::NIL, PROPERTY_HINT_NONE, "", 131078, "", 0 },
		{ create_method_bind(&BindTarget::flip), 0, Variant::INT, PROPERTY_HINT_NONE, "", 65542, "BindMode", 0 },
		{ create_method_bind(&BindTarget::with_y), -1, Variant::INT, PROPERTY_HINT_NONE, "", 518, "BindFlags", 0 },
		{ create_method_bind(&BindTarget::fail_if), -1, Variant::INT, PROPERTY_HINT_NONE, "", 65542, "Error", 0 },
		{ create_method_bind(&BindTarget::id_of), -1, Variant::INT, PROPERTY_HINT_INT_IS_OBJECTID, "", 6, "", 8 },
		{ create_method_bind(&BindTarget::take_object), 0, Variant::OBJECT, PROPERTY_HINT_NONE, "", 6, "BindTarget", 0 },
		{ create_method_bind(&BindTarget::take_object), -1, Variant::NIL, PROPERTY_HINT_NONE, "", 6, "", 0 },
		{ create_method_bind(&BindRefTarget::read), 0, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "BindCounted", 6, "BindCounted", 0 },
		{ create_method_bind(&BindTarget::scale), 1, Variant::FLOAT, PROPERTY_HINT_NONE, "", 6, "", 9 },
		{ create_method_bind(&BindTarget::halve), 0, Variant::FLOAT, PROPERTY_HINT_NONE, "", 6, "", 10 },
		{ create_method_bind(&BindTarget::join), 1, Variant::STRING_NAME, PROPERTY_HINT_NONE, "", 6, "", 0 },
		{ create_method_bind(&BindTarget::pack), 2, Variant::PACKED_INT32_ARRAY, PROPERTY_HINT_NONE, "", 6, "", 0 },
	};
	for (const Row &row : rows) {
		BindHolder bind(row.bind);
		const PropertyInfo info = bind->compute_argument_info(row.index);
		SCOPED_TRACE(std::string(row.class_name) + " at " + std::to_string(row.index));
		EXPECT_EQ(info.type, row.type);
		EXPECT_EQ(bind->compute_argument_type(row.index), row.type);
		EXPECT_EQ(info.hint, row.hint);
		EXPECT_EQ(utf8(info.hint_string), row.hint_string);
		EXPECT_EQ(info.usage, row.usage);
		EXPECT_EQ(info.class_name, StringName(row.class_name));
		EXPECT_TRUE(info.name.is_empty());
		EXPECT_EQ(bind->get_argument_meta(row.index), row.meta);
	}
}

TEST_F(MethodBindTest, OutOfRangeQueriesReport) {
	BindHolder bind(create_method_bind(&BindTarget::set3), "set3");
	ErrorCapture capture;

	const PropertyInfo info = bind->get_argument_info(-1);
	EXPECT_EQ(info.type, Variant::NIL);
	EXPECT_TRUE(info.name.is_empty());
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(bind->get_argument_info(3).type, Variant::NIL);
	EXPECT_EQ(bind->get_argument_type(3), Variant::NIL);
	EXPECT_EQ(bind->get_argument_type(-2), Variant::NIL);
	EXPECT_EQ(bind->get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(bind->get_argument_type(2), Variant::INT);

	ASSERT_EQ(capture.reports().size(), 4u);
	EXPECT_EQ(capture.reports()[0].function, "get_argument_info");
	EXPECT_EQ(capture.reports()[0].error, "Index p_argument = -1 is out of bounds (get_argument_count() = 3).");
	EXPECT_EQ(capture.reports()[1].error, "Index p_argument = 3 is out of bounds (get_argument_count() = 3).");
	EXPECT_EQ(capture.reports()[2].function, "get_argument_type");
	EXPECT_EQ(capture.reports()[2].error, "Condition \"p_argument < -1 || p_argument >= argument_count\" is true. Returning: Variant::NIL");
	EXPECT_EQ(capture.reports()[3].error, capture.reports()[2].error);
}

TEST_F(MethodBindTest, IdsAreConsecutiveAndHashesFollowTheSignature) {
	BindHolder first(create_method_bind(&BindTarget::set3), "set3");
	BindHolder second(create_method_bind(&BindTarget::set3), "other_name", { "x", "y", "z" });
	EXPECT_EQ(second->get_method_id(), first->get_method_id() + 1);
	EXPECT_EQ(first->get_hash(), second->get_hash()) << "names do not enter the hash";

	second->set_default_arguments({ 5 });
	EXPECT_NE(first->get_hash(), second->get_hash());

	// The hash is that of the bind's description.
	BindHolder sum(create_method_bind(&BindTarget::sum3), "sum3", {}, { 4 });
	MethodInfo mi;
	mi.return_value = PropertyInfo(Variant::INT, "");
	mi.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	mi.arguments = { PropertyInfo(Variant::INT, "p"), PropertyInfo(Variant::INT, "q"), PropertyInfo(Variant::INT, "r") };
	mi.default_arguments = { 4 };
	EXPECT_EQ(sum->get_hash(), mi.signature_hash());
}

TEST_F(MethodBindTest, VarargBindsPassTheCallThrough) {
	MethodInfo info(Variant::NIL, "vararg_sum", PropertyInfo(Variant::INT, "first"));
	BindHolder bind(create_vararg_method_bind(&BindTarget::vararg_sum, info, true), "vararg_sum");
	EXPECT_TRUE(bind->is_vararg());
	EXPECT_TRUE(bind->has_return());
	EXPECT_EQ(bind->get_method_flags(), 17u);
	EXPECT_EQ(bind->get_argument_count(), 1);
	EXPECT_EQ(bind->get_argument_names().size(), 1);
	EXPECT_EQ(bind->get_argument_names()[0], StringName("first"));
	EXPECT_EQ(bind->get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(bind->get_argument_type(0), Variant::INT);
	EXPECT_EQ(bind->get_return_info().usage, 131078u);
	EXPECT_EQ(bind->get_argument_meta(0), 0);

	const PropertyInfo extra = bind->compute_argument_info(5);
	EXPECT_EQ(utf8(extra.name), "arg_5");
	EXPECT_EQ(extra.type, Variant::NIL);
	EXPECT_EQ(extra.usage, 131078u);
	EXPECT_EQ(bind->compute_argument_type(5), Variant::NIL);

	const Variant args[] = { 1, 2, 3, 4 };
	const Variant *ptrs[] = { &args[0], &args[1], &args[2], &args[3] };
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	EXPECT_EQ(int64_t(bind->call(target, ptrs, 4, ce)), 10);
	EXPECT_EQ(target->vararg_seen_count, 4);
	EXPECT_EQ(target->vararg_seen_args, ptrs);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// The wrapper leaves the record to the method.
	BindHolder void_bind(create_vararg_method_bind(&BindTarget::vararg_void, MethodInfo("vararg_void"), false), "vararg_void");
	EXPECT_FALSE(void_bind->has_return());
	EXPECT_EQ(void_bind->get_argument_count(), 0);
	EXPECT_EQ(void_bind->get_argument_names().size(), 0);
	EXPECT_EQ(void_bind->call(target, ptrs, 2, ce).get_type(), Variant::NIL);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_CONST);
	EXPECT_EQ(target->vararg_seen_count, 2);

	BindHolder error_bind(create_vararg_method_bind(&BindTarget::vararg_error, MethodInfo("vararg_error"), false), "vararg_error");
	EXPECT_EQ(error_bind->get_argument_type(-1), Variant::INT);
	const Variant err = error_bind->call(target, nullptr, 0, ce);
	EXPECT_EQ(err.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(err), int64_t(ERR_BUSY));

	ErrorCapture capture;
	EXPECT_EQ(bind->get_argument_info(5).type, Variant::NIL);
	Variant untouched = 123;
	bind->validated_call(target, ptrs, &untouched);
	int64_t raw = 9;
	bind->ptrcall(target, nullptr, &raw);
	EXPECT_EQ(int64_t(untouched), 123);
	EXPECT_EQ(raw, 9);
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_argument = 5 is out of bounds (get_argument_count() = 1).");
	EXPECT_EQ(capture.reports()[1].function, "validated_call");
	EXPECT_EQ(capture.reports()[1].error, "Method/function failed.");
	EXPECT_EQ(capture.reports()[1].message, "Validated call can't be used with vararg methods. This is a bug.");
	EXPECT_EQ(capture.reports()[2].function, "ptrcall");
	EXPECT_EQ(capture.reports()[2].message, "ptrcall can't be used with vararg methods. This is a bug.");
}

TEST(MethodBindEnumName, QualifiedNamesBecomeDotted) {
	const char *cases[][2] = {
		{ "Error", "Error" },
		{ "Object::ConnectFlags", "Object.ConnectFlags" },
		{ "A::B::C", "B.C" },
		{ "::Outer::Inner", "Outer.Inner" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(enum_qualified_name(c[0]), StringName(c[1])) << c[0];
	}
}
