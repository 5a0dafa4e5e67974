#include "core/variant/array.h"

#include "core/io/resource.h"
#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

// Nested containers deeper than this stop equality, hashing and duplication.
static constexpr int MAX_RECURSION = 100;

// The storage shared by every Array handle that refers to it.
struct ArrayPrivate {
	SafeRefCount refcount;
	Vector<Variant> array;
	// Null while writable; in read-only state, the Variant that writable
	// element access hands out instead of the element itself.
	Variant *read_only = nullptr;
	ContainerTypeValidate typed;

	ArrayPrivate() { refcount.init(); }
};

// The "less than" or "greater than" operator on two elements, through the
// operator tables. r_valid is false for a pair that cannot be ordered.
static bool _evaluate_order(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool &r_valid) {
	Variant result;
	Variant::evaluate(p_op, p_a, p_b, result, r_valid);
	return r_valid && result.booleanize();
}

// The order of sort() and bsearch(): values that cannot be compared are
// neither before nor after one another.
struct _ArrayVariantSort {
	_FORCE_INLINE_ bool operator()(const Variant &p_l, const Variant &p_r) const {
		bool valid = false;
		const bool less = _evaluate_order(Variant::OP_LESS, p_l, p_r, valid);
		return valid && less;
	}
};

// The first index where p_value can be inserted keeping the order: before
// equal elements with p_before, after them otherwise.
template <typename Less>
static int _bisect(const Vector<Variant> &p_array, const Variant &p_value, bool p_before, const Less &p_less) {
	int lo = 0;
	int hi = (int)p_array.size();
	if (p_before) {
		while (lo < hi) {
			const int mid = (lo + hi) / 2;
			if (p_less(p_array.get(mid), p_value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
	} else {
		while (lo < hi) {
			const int mid = (lo + hi) / 2;
			if (p_less(p_value, p_array.get(mid))) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return lo;
}

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;

	ERR_FAIL_NULL(_fp); // A live Array always has a storage.

	if (_fp == _p) {
		return; // Same storage, nothing to do.
	}

	bool success = _fp->refcount.ref();

	ERR_FAIL_COND(!success); // The other storage is being destroyed.

	_unref();

	_p = _fp;
}

void Array::_unref() const {
	if (!_p) {
		return;
	}

	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

Array::Iterator Array::begin() {
	Variant *ptr = _p->array.ptrw();
	return Iterator(ptr, _p->read_only);
}

Array::Iterator Array::end() {
	Variant *ptr = _p->array.ptrw();
	return Iterator(ptr + _p->array.size(), _p->read_only);
}

const Variant *Array::begin() const {
	return _p->array.ptr();
}

const Variant *Array::end() const {
	return _p->array.ptr() + _p->array.size();
}

Variant &Array::operator[](int p_idx) {
	if (unlikely(_p->read_only)) {
		*_p->read_only = _p->array[p_idx];
		return *_p->read_only;
	}
	return _p->array.write[p_idx];
}

const Variant &Array::operator[](int p_idx) const {
	return _p->array[p_idx];
}

int Array::size() const {
	return (int)_p->array.size();
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	// Cheap checks first.
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	const int size = (int)a1.size();
	if (size != a2.size()) {
		return false;
	}

	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	p_recursion_count++;
	for (int i = 0; i < size; i++) {
		if (!a1[i].hash_compare(a2[i], p_recursion_count, false)) {
			return false;
		}
	}

	return true;
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}

	uint32_t h = hash_murmur3_one_32(Variant::ARRAY);

	p_recursion_count++;
	for (int i = 0; i < _p->array.size(); i++) {
		h = hash_murmur3_one_32(_p->array[i].recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

void Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return;
	}
	_ref(p_array);
}

void Array::assign(const Array &p_array) {
	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &typed_src = p_array._p->typed;

	if (typed == typed_src || typed.type == Variant::NIL || (typed_src.type == Variant::OBJECT && typed.can_reference(typed_src))) {
		// Compatible element types: share the other's elements as they are.
		_p->array = p_array._p->array;
		return;
	}

	const Variant *source = p_array._p->array.ptr();
	const int size = (int)p_array._p->array.size();

	if ((typed_src.type == Variant::NIL && typed.type == Variant::OBJECT) || (typed_src.type == Variant::OBJECT && typed_src.can_reference(typed))) {
		// The target is the narrower Object type: every element must pass
		// the object checks, but nothing needs converting.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() != Variant::NIL && (element.get_type() != Variant::OBJECT || !typed.validate_object(element, "assign"))) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
			}
		}
		_p->array = p_array._p->array;
		return;
	}
	if (typed.type == Variant::OBJECT || typed_src.type == Variant::OBJECT) {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(typed_src.type), Variant::get_type_name(typed.type)));
	}

	// Converting: build the new elements aside, so that a refusal leaves the
	// contents as they were.
	Vector<Variant> array;
	array.resize(size);
	Variant *data = array.ptrw();

	if (typed_src.type == Variant::NIL) {
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() == typed.type) {
				data[i] = element;
				continue;
			}
			if (!Variant::can_convert_strict(element.get_type(), typed.type)) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
			}
			Callable::CallError ce;
			const Variant *args[1] = { &element };
			Variant::construct(typed.type, data[i], args, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
		}
	} else if (Variant::can_convert_strict(typed_src.type, typed.type)) {
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			Callable::CallError ce;
			const Variant *args[1] = { &element };
			Variant::construct(typed.type, data[i], args, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
		}
	} else {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(typed_src.type), Variant::get_type_name(typed.type)));
	}

	_p->array = array;
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p->typed.type == Variant::NIL) {
		// Nothing to validate: copy straight into the element block.
		_p->array.push_back(p_value);
		return;
	}
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(std::move(value));
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	if (_p->typed.type == Variant::NIL || _p->typed.can_reference(p_array._p->typed)) {
		_p->array.append_array(p_array._p->array);
		return;
	}

	// Validate a private copy, so that the other Array is never changed and
	// nothing is appended when one element is refused.
	Vector<Variant> validated_array = p_array._p->array;
	Variant *write = validated_array.ptrw();
	for (int i = 0; i < validated_array.size(); ++i) {
		ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
	}

	_p->array.append_array(validated_array);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const Variant::Type variant_type = _p->typed.type;
	const int old_size = (int)_p->array.size();
	Error err = _p->array.resize_initialized(p_new_size);
	if (err == OK && variant_type != Variant::NIL && variant_type != Variant::OBJECT) {
		// New elements of a typed Array take the element type's default:
		// containers and packed arrays get a new empty one each.
		Variant *w = _p->array.ptrw();
		for (int i = old_size; i < p_new_size; i++) {
			Callable::CallError ce;
			Variant::construct(variant_type, w[i], nullptr, 0, ce);
		}
	}
	return err;
}

Error Array::reserve(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	return _p->array.reserve(p_new_size);
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);

	if (p_pos < 0) {
		// Counts from the end, once.
		p_pos = (int)_p->array.size() + p_pos;
	}

	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER, vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));

	return _p->array.insert(p_pos, std::move(value));
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));

	_p->array.fill(value);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));

	const int size = (int)_p->array.size();
	for (int i = 0; i < size; i++) {
		if (_p->array[i].hash_compare(value)) {
			_p->array.remove_at(i);
			return;
		}
	}
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](0);
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](size() - 1);
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return operator[](Math::rand() % (uint32_t)_p->array.size());
}

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);

	if (p_from < 0) {
		return -1;
	}
	// The size is read again at every step: it may have changed meanwhile.
	for (int i = p_from; i < _p->array.size(); i++) {
		if (StringLikeVariantComparator::compare(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;

	if (p_from < 0 || size() == 0) {
		return ret;
	}

	const Variant *argptrs[1];

	for (int i = p_from; i < size(); i++) {
		// A copy: the Callable may change this Array while it runs.
		const Variant element = _p->array[i];
		argptrs[0] = &element;

		Variant res;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(ret, vformat("Error calling method from 'find_custom': %s.", Variant::callable_call_error_text(p_callable, argptrs, 1, ce)));
		}

		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}

	return ret;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);

	const int size = (int)_p->array.size();
	if (p_from < 0) {
		// Relative offset from the end.
		p_from = size + p_from;
	}
	if (p_from < 0 || p_from >= size) {
		// Limit to the array's last index.
		p_from = size - 1;
	}

	for (int i = p_from; i >= 0; i--) {
		if (StringLikeVariantComparator::compare(_p->array[i], value)) {
			return i;
		}
	}

	return -1;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}

	const int size = (int)_p->array.size();
	if (p_from < 0) {
		// Relative offset from the end.
		p_from = size + p_from;
	}
	if (p_from < 0 || p_from >= size) {
		// Limit to the array's last index.
		p_from = size - 1;
	}

	const Variant *argptrs[1];

	for (int i = p_from; i >= 0; i--) {
		if (i >= _p->array.size()) {
			continue; // The Callable shortened the Array.
		}
		const Variant element = _p->array[i];
		argptrs[0] = &element;

		Variant res;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, res, ce);
		if (unlikely(ce.error != Callable::CallError::CALL_OK)) {
			ERR_FAIL_V_MSG(-1, vformat("Error calling method from 'rfind_custom': %s.", Variant::callable_call_error_text(p_callable, argptrs, 1, ce)));
		}

		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}

	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	if (_p->array.is_empty()) {
		return 0;
	}

	int amount = 0;
	for (int i = 0; i < _p->array.size(); i++) {
		if (StringLikeVariantComparator::compare(_p->array[i], value)) {
			amount++;
		}
	}

	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);

	return find(value) != -1;
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (p_pos < 0) {
		// Counts from the end, once.
		p_pos = (int)_p->array.size() + p_pos;
	}
	ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(), vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));
	_p->array.remove_at(p_pos);
}

void Array::set(int p_idx, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));

	_p->array.write[p_idx] = std::move(value);
}

const Variant &Array::get(int p_idx) const {
	return operator[](p_idx);
}

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, Variant::DEEP_DUPLICATE_NONE, 0);
}

Array Array::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Array Array::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return new_arr;
	}

	if (p_deep) {
		const Variant::DeepDuplicateMode mode = (Variant::DeepDuplicateMode)p_deep_subresources_mode;
		p_recursion_count++;
		const int element_count = size();
		new_arr.resize(element_count);
		Variant *w = new_arr._p->array.ptrw();
		for (int i = 0; i < element_count; i++) {
			w[i] = _p->array[i].recursive_duplicate(true, mode, p_recursion_count);
		}
		// The outermost copy ends the session in which the resources it
		// held were copied.
		if (p_recursion_count == 1) {
			Resource::clear_duplicate_remap();
		}
	} else {
		new_arr._p->array = _p->array;
	}

	return new_arr;
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int s = size();

	if (s == 0 || (p_begin < -s && p_step < 0) || (p_begin >= s && p_step > 0)) {
		return result;
	}

	int begin = CLAMP(p_begin, -s, s - 1);
	if (begin < 0) {
		begin += s;
	}
	int end = CLAMP(p_end, -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int result_size = (end - begin) / p_step + (((end - begin) % p_step != 0) ? 1 : 0);

	result.resize(result_size);

	Variant *w = result._p->array.ptrw();
	for (int src_idx = begin, dest_idx = 0; dest_idx < result_size; ++dest_idx) {
		w[dest_idx] = p_deep ? get(src_idx).duplicate(true) : get(src_idx);
		src_idx += p_step;
	}

	return result;
}

Array Array::filter(const Callable &p_callable) const {
	Array new_arr;
	new_arr.resize(size());
	new_arr._p->typed = _p->typed;
	int accepted_count = 0;

	const Variant *argptrs[1];
	for (int i = 0; i < size(); i++) {
		// A copy: the Callable may change this Array while it runs.
		const Variant element = _p->array[i];
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'filter': %s.", Variant::callable_call_error_text(p_callable, argptrs, 1, ce)));
		}

		if (result.booleanize()) {
			if (accepted_count < new_arr._p->array.size()) {
				new_arr._p->array.write[accepted_count] = element;
			} else {
				// The Callable lengthened this Array: keep the extra ones too.
				new_arr._p->array.push_back(element);
			}
			accepted_count++;
		}
	}

	new_arr.resize(accepted_count);

	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	Array new_arr;
	new_arr.resize(size());

	const Variant *argptrs[1];
	for (int i = 0; i < size(); i++) {
		const Variant element = _p->array[i];
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'map': %s.", Variant::callable_call_error_text(p_callable, argptrs, 1, ce)));
		}

		if (i < new_arr._p->array.size()) {
			new_arr._p->array.write[i] = std::move(result);
		} else {
			// The Callable lengthened this Array.
			new_arr._p->array.push_back(std::move(result));
		}
	}

	return new_arr;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	int start = 0;
	Variant ret = p_accum;
	if (ret == Variant() && size() > 0) {
		ret = front();
		start = 1;
	}

	const Variant *argptrs[2];
	for (int i = start; i < size(); i++) {
		const Variant element = _p->array[i];
		argptrs[0] = &ret;
		argptrs[1] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 2, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'reduce': %s.", Variant::callable_call_error_text(p_callable, argptrs, 2, ce)));
		}
		ret = std::move(result);
	}
	return ret;
}

bool Array::any(const Callable &p_callable) const {
	const Variant *argptrs[1];
	for (int i = 0; i < size(); i++) {
		const Variant element = _p->array[i];
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'any': %s.", Variant::callable_call_error_text(p_callable, argptrs, 1, ce)));
		}

		if (result.booleanize()) {
			// Return as early as possible when one of the conditions is `true`.
			return true;
		}
	}

	return false;
}

bool Array::all(const Callable &p_callable) const {
	const Variant *argptrs[1];
	for (int i = 0; i < size(); i++) {
		const Variant element = _p->array[i];
		argptrs[0] = &element;

		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 1, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'all': %s.", Variant::callable_call_error_text(p_callable, argptrs, 1, ce)));
		}

		if (!result.booleanize()) {
			// Return as early as possible when one of the inverted conditions is `false`.
			return false;
		}
	}

	return true;
}

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.sort_custom<_ArrayVariantSort>();
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int len = (int)_p->array.size();
	if (len == 0) {
		return;
	}
	Variant *data = _p->array.ptrw();
	SortArray<Variant, CallableSortComparator, true> avs;
	avs.compare.func = p_callable;
	avs.sort(data, len);
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int n = (int)_p->array.size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int i = n - 1; i >= 1; i--) {
		const int j = (int)(Math::rand() % (uint32_t)(i + 1));
		if (j != i) {
			SWAP(data[i], data[j]);
		}
	}
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	return _bisect(_p->array, value, p_before, _ArrayVariantSort());
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);

	CallableSortComparator less;
	less.func = p_callable;
	return _bisect(_p->array, value, p_before, less);
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, std::move(value));
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (!_p->array.is_empty()) {
		const int n = (int)_p->array.size() - 1;
		const Variant ret = _p->array.get(n);
		_p->array.resize(n);
		return ret;
	}
	return Variant();
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (!_p->array.is_empty()) {
		const Variant ret = _p->array.get(0);
		_p->array.remove_at(0);
		return ret;
	}
	return Variant();
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");

	if (_p->array.is_empty()) {
		// Return `null` without printing an error to mimic `pop_back()` and `pop_front()` behavior.
		return Variant();
	}

	if (p_pos < 0) {
		// Counts from the end, once.
		p_pos = (int)_p->array.size() + p_pos;
	}

	ERR_FAIL_INDEX_V_MSG(
			p_pos,
			_p->array.size(),
			Variant(),
			vformat(
					"The calculated index %s is out of bounds (the array has %s elements). Leaving the array untouched and returning `null`.",
					p_pos,
					_p->array.size()));

	const Variant ret = _p->array.get(p_pos);
	_p->array.remove_at(p_pos);
	return ret;
}

// The element that p_operator ranks first against every other; Nil when
// the Array is empty or holds values that cannot be compared.
static Variant _extreme(const Vector<Variant> &p_elements, Variant::Operator p_operator) {
	const int array_size = (int)p_elements.size();
	if (array_size == 0) {
		return Variant();
	}

	int best_index = 0;
	for (int i = 1; i < array_size; i++) {
		bool valid = false;
		const bool better = _evaluate_order(p_operator, p_elements[i], p_elements[best_index], valid);
		if (!valid) {
			return Variant();
		}
		if (better) {
			best_index = i;
		}
	}
	return p_elements[best_index];
}

Variant Array::min() const {
	return _extreme(_p->array, Variant::OP_LESS);
}

Variant Array::max() const {
	return _extreme(_p->array, Variant::OP_GREATER);
}

bool Array::operator<(const Array &p_array) const {
	const int a_len = size();
	const int b_len = p_array.size();

	const int min_cmp = MIN(a_len, b_len);

	for (int i = 0; i < min_cmp; i++) {
		if (operator[](i) < p_array[i]) {
			return true;
		} else if (p_array[i] < operator[](i)) {
			return false;
		}
	}

	return a_len < b_len;
}

bool Array::operator<=(const Array &p_array) const {
	return !operator>(p_array);
}

bool Array::operator>(const Array &p_array) const {
	return p_array < *this;
}

bool Array::operator>=(const Array &p_array) const {
	return !operator<(p_array);
}

const void *Array::id() const {
	return _p;
}

bool Array::is_same_instance(const Array &p_other) const {
	return _p == p_other._p;
}

void Array::set_typed(const ContainerType &p_element_type) {
	set_typed(p_element_type.builtin_type, p_element_type.class_name, p_element_type.script);
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	const ContainerScript script = ContainerScript::from_variant(p_script);
	ERR_FAIL_COND_MSG(script.is_valid() && p_class_name == StringName(), "Script class can only be set together with base class name");

	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.container_name = "TypedArray";
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed == p_other._p->typed;
}

ContainerType Array::get_element_type() const {
	ContainerType type;
	type.builtin_type = _p->typed.type;
	type.class_name = _p->typed.class_name;
	type.script = get_typed_script();
	return type;
}

uint32_t Array::get_typed_builtin() const {
	return _p->typed.type;
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	return _p->typed.script.to_variant();
}

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

Array Array::create_read_only() {
	Array array;
	array.make_read_only();
	return array;
}

Span<Variant> Array::span() const {
	return _p->array.span();
}

Array::Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayPrivate);
	set_typed(p_type, p_class_name, p_script);
	assign(p_base);
}

Array::Array(const Array &p_from) {
	_ref(p_from);
	if (unlikely(!_p)) {
		// The other storage was going away: start empty instead.
		_p = memnew(ArrayPrivate);
	}
}

Array::Array(std::initializer_list<Variant> p_init) {
	_p = memnew(ArrayPrivate);
	_p->array = Vector<Variant>(p_init);
}

Array::Array() {
	_p = memnew(ArrayPrivate);
}

Array::~Array() {
	_unref();
}
