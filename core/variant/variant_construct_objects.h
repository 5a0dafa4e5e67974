#pragma once

#include "core/variant/variant_construct.h"

// The constructors of the handle types: names, paths, RIDs, objects,
// callables, signals, containers and packed arrays. Most of them take and
// drop references on shared data rather than build values. They are declared
// here, apart from their registration, so that their checked forms can be
// called directly: Variant::construct reaches a checked form only with
// arguments that already passed the strict test.

// The steps that several of these constructors share.
struct VariantConstructHandleSteps {
	static _FORCE_INLINE_ void refuse_argument(Callable::CallError &r_error, int p_argument, Variant::Type p_expected) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = p_argument;
		r_error.expected = p_expected;
	}

	// A bare Object argument is passed as a pointer to the object pointer; a
	// missing argument counts as no object.
	static _FORCE_INLINE_ Object *bare_object(const void *p_arg) {
		return p_arg ? *static_cast<Object *const *>(p_arg) : nullptr;
	}

	// An Object Variant with no object, whatever the result held before.
	static _FORCE_INLINE_ void make_no_object(Variant *r_ret) {
		VariantConstructAccess::clear(r_ret);
		VariantConstructAccess::retype<Variant::ObjectSlot>(r_ret);
	}

	// A packed-array Variant holds a shared holder that its Variant copies
	// share, so the result gets a holder of its own rather than a new value
	// written into the one it held.
	template <typename E>
	static void store_packed(Variant *r_ret, const Vector<E> &p_value) {
		VariantConstructAccess::clear(r_ret);
		VariantConstructAccess::retype<Vector<E>>(r_ret);
		*VariantConstructAccess::get<Vector<E>>(r_ret) = p_value;
	}
};

// Object.

class VariantConstructNoObject {
public:
	static void construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
		VariantConstructHandleSteps::make_no_object(&r_ret);
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructHandleSteps::make_no_object(r_ret);
	}

	static void ptr_construct(void *p_base, const void **) {
		*static_cast<Object **>(p_base) = nullptr;
	}

	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// Shares the argument's object: a reference-counted one gains a reference,
// and the one the result held before loses its own.
class VariantConstructObjectCopy {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant &from = *p_args[0];
		switch (from.get_type()) {
			case Variant::OBJECT:
				VariantConstructAccess::retype<Variant::ObjectSlot>(&r_ret);
				VariantConstructAccess::get<Variant::ObjectSlot>(&r_ret)->assign(*VariantConstructAccess::get<Variant::ObjectSlot>(&from));
				r_error.error = Callable::CallError::CALL_OK;
				break;
			case Variant::NIL:
				VariantConstructHandleSteps::make_no_object(&r_ret);
				r_error.error = Callable::CallError::CALL_OK;
				break;
			default:
				// Refused: the result is left Nil, not an Object Variant.
				VariantConstructAccess::clear(&r_ret);
				VariantConstructHandleSteps::refuse_argument(r_error, 0, Variant::OBJECT);
				break;
		}
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructAccess::retype<Variant::ObjectSlot>(r_ret);
		VariantConstructAccess::get<Variant::ObjectSlot>(r_ret)->assign(*VariantConstructAccess::get<Variant::ObjectSlot>(p_args[0]));
	}

	// Bare object pointers carry no reference.
	static void ptr_construct(void *p_base, const void **p_args) {
		*static_cast<Object **>(p_base) = VariantConstructHandleSteps::bare_object(p_args[0]);
	}

	static int get_argument_count() { return 1; }
	// Object for every index, past the only argument too.
	static Variant::Type get_argument_type(int) { return Variant::OBJECT; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// Takes any argument (its declared type is Nil) and always gives no object;
// an argument other than Nil is still reported.
class VariantConstructObjectFromNil {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			VariantConstructHandleSteps::refuse_argument(r_error, 0, Variant::NIL);
		}
		VariantConstructHandleSteps::make_no_object(&r_ret);
	}

	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructHandleSteps::make_no_object(r_ret);
	}

	static void ptr_construct(void *p_base, const void **) {
		*static_cast<Object **>(p_base) = nullptr;
	}

	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// Callable and Signal from an object and a name. The checked and validated
// forms take the object's id as stored, without asking whether the object
// still lives, so they accept a missing object; the pointer form goes
// through the constructor from an object pointer, which refuses a null one.
template <typename T>
class VariantConstructObjectAndName {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant &object = *p_args[0];
		const Variant &name = *p_args[1];
		if (object.get_type() != Variant::NIL && object.get_type() != Variant::OBJECT) {
			VariantConstructHandleSteps::refuse_argument(r_error, 0, Variant::OBJECT);
			return;
		}
		if (name.get_type() != Variant::STRING && name.get_type() != Variant::STRING_NAME) {
			VariantConstructHandleSteps::refuse_argument(r_error, 1, Variant::STRING_NAME);
			return;
		}
		const ObjectID id = object.get_type() == Variant::NIL ? ObjectID() : VariantConstructAccess::get<Variant::ObjectSlot>(&object)->id;
		const StringName method = name.get_type() == Variant::STRING_NAME ? *VariantConstructAccess::get<StringName>(&name) : StringName(*VariantConstructAccess::get<String>(&name));
		// Success leaves the call-error record as the caller set it.
		VariantConstructAccess::retype<T>(&r_ret);
		*VariantConstructAccess::get<T>(&r_ret) = T(id, method);
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const ObjectID id = VariantConstructAccess::get<Variant::ObjectSlot>(p_args[0])->id;
		const StringName method = *VariantConstructAccess::get<StringName>(p_args[1]);
		VariantConstructAccess::retype<T>(r_ret);
		*VariantConstructAccess::get<T>(r_ret) = T(id, method);
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		const T value(VariantConstructHandleSteps::bare_object(p_args[0]), *static_cast<const StringName *>(p_args[1]));
		memnew_placement(p_base, T(value));
	}

	static int get_argument_count() { return 2; }
	// The object first, a name at every other index.
	static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME; }
	static Variant::Type get_base_type() { return VariantConstructAccess::type_of<T>(); }
};

// Typed containers: new storage typed from the arguments and filled from a
// base container, which is never shared. Typing and filling report their own
// refusals and leave the new container untyped or empty; the result receives
// it all the same.

class VariantConstructTypedDictionary {
	static Dictionary _build(const Dictionary &p_base, int64_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, int64_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
		// Type numbers are the low 32 bits; no range test is made here.
		return Dictionary(p_base, (uint32_t)p_key_type, p_key_class_name, p_key_script, (uint32_t)p_value_type, p_value_class_name, p_value_script);
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		// The scripts (indexes 3 and 6) are not tested; a class name must be
		// a StringName itself.
		static constexpr struct {
			int index;
			Variant::Type type;
		} exact[] = {
			{ 0, Variant::DICTIONARY },
			{ 1, Variant::INT },
			{ 2, Variant::STRING_NAME },
			{ 4, Variant::INT },
			{ 5, Variant::STRING_NAME },
		};
		for (const auto &arg : exact) {
			if (p_args[arg.index]->get_type() != arg.type) {
				VariantConstructHandleSteps::refuse_argument(r_error, arg.index, arg.type);
				return;
			}
		}
		validated_construct(&r_ret, p_args);
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Dictionary built = _build(*VariantConstructAccess::get<Dictionary>(p_args[0]),
				*VariantConstructAccess::get<int64_t>(p_args[1]), *VariantConstructAccess::get<StringName>(p_args[2]), *p_args[3],
				*VariantConstructAccess::get<int64_t>(p_args[4]), *VariantConstructAccess::get<StringName>(p_args[5]), *p_args[6]);
		VariantConstructAccess::retype<Dictionary>(r_ret);
		*VariantConstructAccess::get<Dictionary>(r_ret) = built;
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		const Dictionary &base = *static_cast<const Dictionary *>(p_args[0]);
		const int64_t key_type = *static_cast<const int64_t *>(p_args[1]);
		const StringName &key_class_name = *static_cast<const StringName *>(p_args[2]);
		const Variant &key_script = *static_cast<const Variant *>(p_args[3]);
		const int64_t value_type = *static_cast<const int64_t *>(p_args[4]);
		const StringName &value_class_name = *static_cast<const StringName *>(p_args[5]);
		const Variant &value_script = *static_cast<const Variant *>(p_args[6]);
		memnew_placement(p_base, Dictionary(_build(base, key_type, key_class_name, key_script, value_type, value_class_name, value_script)));
	}

	static int get_argument_count() { return 7; }
	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[] = { Variant::DICTIONARY, Variant::INT, Variant::STRING_NAME, Variant::NIL, Variant::INT, Variant::STRING_NAME, Variant::NIL };
		if (p_arg < 0 || p_arg >= 7) {
			return Variant::NIL;
		}
		return types[p_arg];
	}
	static Variant::Type get_base_type() { return Variant::DICTIONARY; }
};

class VariantConstructTypedArray {
	static Array _build(const Array &p_base, int64_t p_type, const StringName &p_class_name, const Variant &p_script) {
		// The type number is the low 32 bits; no range test is made here.
		return Array(p_base, (uint32_t)p_type, p_class_name, p_script);
	}

	static void _store(Variant *r_ret, const Array &p_built) {
		VariantConstructAccess::retype<Array>(r_ret);
		*VariantConstructAccess::get<Array>(r_ret) = p_built;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			VariantConstructHandleSteps::refuse_argument(r_error, 0, Variant::ARRAY);
			return;
		}
		if (p_args[1]->get_type() != Variant::INT) {
			VariantConstructHandleSteps::refuse_argument(r_error, 1, Variant::INT);
			return;
		}
		// Unlike the dictionary's, this class name may also be a String.
		if (p_args[2]->get_type() != Variant::STRING && p_args[2]->get_type() != Variant::STRING_NAME) {
			VariantConstructHandleSteps::refuse_argument(r_error, 2, Variant::STRING_NAME);
			return;
		}
		_store(&r_ret, _build(*VariantConstructAccess::get<Array>(p_args[0]), *VariantConstructAccess::get<int64_t>(p_args[1]), p_args[2]->operator StringName(), *p_args[3]));
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		_store(r_ret, _build(*VariantConstructAccess::get<Array>(p_args[0]), *VariantConstructAccess::get<int64_t>(p_args[1]), *VariantConstructAccess::get<StringName>(p_args[2]), *p_args[3]));
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		const Array &base = *static_cast<const Array *>(p_args[0]);
		const int64_t type = *static_cast<const int64_t *>(p_args[1]);
		const StringName &class_name = *static_cast<const StringName *>(p_args[2]);
		const Variant &script = *static_cast<const Variant *>(p_args[3]);
		memnew_placement(p_base, Array(_build(base, type, class_name, script)));
	}

	static int get_argument_count() { return 4; }
	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[] = { Variant::ARRAY, Variant::INT, Variant::STRING_NAME, Variant::NIL };
		if (p_arg < 0 || p_arg >= 4) {
			return Variant::NIL;
		}
		return types[p_arg];
	}
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// An Array of the elements of one packed array, each made a Variant of its
// own value: bytes as unsigned ints, 32-bit ints sign-extended, 32-bit floats
// widened exactly.
template <typename E>
class VariantConstructArrayFromPacked {
	static Array _build(const Vector<E> &p_from) {
		Array array;
		const int size = p_from.size();
		array.resize(size);
		const E *r = p_from.ptr();
		for (int i = 0; i < size; i++) {
			array[i] = Variant(r[i]);
		}
		return array;
	}

	static void _store(Variant *r_ret, const Vector<E> &p_from) {
		// Holding the elements first keeps them alive should the argument be
		// the result itself.
		const Vector<E> from = p_from;
		VariantConstructAccess::clear(r_ret);
		VariantConstructAccess::retype<Array>(r_ret);
		*VariantConstructAccess::get<Array>(r_ret) = _build(from);
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		constexpr Variant::Type packed_type = VariantConstructAccess::type_of<Vector<E>>();
		if (p_args[0]->get_type() != packed_type) {
			VariantConstructHandleSteps::refuse_argument(r_error, 0, packed_type);
			return;
		}
		_store(&r_ret, *VariantConstructAccess::get<Vector<E>>(p_args[0]));
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		_store(r_ret, *VariantConstructAccess::get<Vector<E>>(p_args[0]));
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		const Vector<E> from = *static_cast<const Vector<E> *>(p_args[0]);
		memnew_placement(p_base, Array(_build(from)));
	}

	static int get_argument_count() { return 1; }
	// The packed type for every index, past the only argument too.
	static Variant::Type get_argument_type(int) { return VariantConstructAccess::type_of<Vector<E>>(); }
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

// Packed arrays: every form that builds into a Variant gives it a new holder.

template <typename E>
class VariantConstructPackedNoArgs {
public:
	static void construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
		VariantConstructHandleSteps::store_packed(&r_ret, Vector<E>());
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructHandleSteps::store_packed(r_ret, Vector<E>());
	}

	static void ptr_construct(void *p_base, const void **) {
		memnew_placement(p_base, Vector<E>());
	}

	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return VariantConstructAccess::type_of<Vector<E>>(); }
};

// Copies share the element block; the first write through either holder
// copies it.
template <typename E>
class VariantConstructPackedCopy {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		constexpr Variant::Type packed_type = VariantConstructAccess::type_of<Vector<E>>();
		r_error.error = Callable::CallError::CALL_OK;
		if (!Variant::can_convert_strict(p_args[0]->get_type(), packed_type)) {
			VariantConstructHandleSteps::refuse_argument(r_error, 0, packed_type);
		}
		// Another packed array is still converted, anything else that is not
		// an Array gives an empty vector.
		VariantConstructHandleSteps::store_packed(&r_ret, p_args[0]->operator Vector<E>());
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructHandleSteps::store_packed(r_ret, Vector<E>(*VariantConstructAccess::get<Vector<E>>(p_args[0])));
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		memnew_placement(p_base, Vector<E>(*static_cast<const Vector<E> *>(p_args[0])));
	}

	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? VariantConstructAccess::type_of<Vector<E>>() : Variant::NIL; }
	static Variant::Type get_base_type() { return VariantConstructAccess::type_of<Vector<E>>(); }
};

// Each Array element converted to the element type; what a conversion does
// not handle becomes the element's zero value, nothing is refused.
template <typename E>
class VariantConstructPackedFromArray {
	static Vector<E> _build(const Array &p_from) {
		Vector<E> vector;
		const int size = p_from.size();
		vector.resize(size);
		E *w = vector.ptrw();
		for (int i = 0; i < size; i++) {
			w[i] = p_from[i].operator E();
		}
		return vector;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			VariantConstructHandleSteps::refuse_argument(r_error, 0, Variant::ARRAY);
			return;
		}
		VariantConstructHandleSteps::store_packed(&r_ret, _build(*VariantConstructAccess::get<Array>(p_args[0])));
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructHandleSteps::store_packed(r_ret, _build(*VariantConstructAccess::get<Array>(p_args[0])));
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		const Array from = *static_cast<const Array *>(p_args[0]);
		memnew_placement(p_base, Vector<E>(_build(from)));
	}

	static int get_argument_count() { return 1; }
	// Array for every index, past the only argument too.
	static Variant::Type get_argument_type(int) { return Variant::ARRAY; }
	static Variant::Type get_base_type() { return VariantConstructAccess::type_of<Vector<E>>(); }
};
