#include "core/variant/dictionary.h"

#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

// Deeper nesting than this is taken for a container that holds itself.
static constexpr int MAX_RECURSION = 100;

struct DictionaryPrivate {
	SafeRefCount refcount;
	// Non-null once read-only: the placeholder that writable access hands out.
	Variant *read_only = nullptr;
	Dictionary::Map variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// The placeholder handed out for a key that the key type refuses.
	Variant *fallback_value = nullptr;
};

uint32_t DictionaryKeyHasher::hash(const Variant &p_key) {
	return p_key.recursive_hash(0);
}

bool DictionaryKeyComparator::compare(const Variant &p_lhs, const Variant &p_rhs) {
	return StringLikeVariantComparator::compare(p_lhs, p_rhs);
}

// Gives r_variant the default value of p_type, releasing what it held.
static void _reset_to_type(Variant &r_variant, Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		r_variant = Variant();
		return;
	}
	Variant value;
	Callable::CallError ce;
	Variant::construct(p_type, value, nullptr, 0, ce);
	r_variant = std::move(value);
}

/* Handles */

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryPrivate *from = p_from._p;
	if (unlikely(from == nullptr)) {
		return; // A handle without storage has nothing to share.
	}
	if (!from->refcount.ref()) {
		return; // The storage is being freed.
	}
	if (from == _p) {
		from->refcount.unref(); // Already shared: drop the extra reference.
		return;
	}
	if (_p) {
		_unref();
	}
	_p = from;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		if (_p->fallback_value) {
			memdelete(_p->fallback_value);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
	_p->refcount.init();
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_ref(p_from);
}

Dictionary::Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init) :
		Dictionary() {
	for (const KeyValue<Variant, Variant> &E : p_init) {
		operator[](E.key) = E.value;
	}
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) :
		Dictionary() {
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::~Dictionary() {
	_unref();
}

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_ref(p_dictionary);
}

uint64_t Dictionary::id() const {
	return (uint64_t)(uintptr_t)_p;
}

bool Dictionary::is_same_instance(const Dictionary &p_other) const {
	return _p == p_other._p;
}

/* Access by key */

int Dictionary::size() const {
	return (int)_p->variant_map.size();
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

// The placeholder handed out for a key that the key type refuses (or that
// the table cannot take): reset to the value type's default, never stored.
static Variant &_fallback_slot(DictionaryPrivate *p_p) {
	if (unlikely(!p_p->fallback_value)) {
		p_p->fallback_value = memnew(Variant);
	}
	_reset_to_type(*p_p->fallback_value, p_p->typed_value.type);
	return *p_p->fallback_value;
}

// The writable index operator for a key that passed the key check.
static Variant &_index_slot(DictionaryPrivate *p_p, const Variant &p_key) {
	if (unlikely(p_p->read_only)) {
		const Variant *value = p_p->variant_map.getptr(p_key);
		if (value) {
			*p_p->read_only = *value;
		} else {
			_reset_to_type(*p_p->read_only, p_p->typed_value.type);
		}
		return *p_p->read_only;
	}
	Variant *value = p_p->variant_map.getptr(p_key);
	if (value) {
		return *value;
	}
	Dictionary::Map::Iterator E = p_p->variant_map.insert(p_key, Variant());
	if (unlikely(!E)) {
		return _fallback_slot(p_p); // The table is at its largest.
	}
	if (p_p->typed_value.type != Variant::NIL) {
		_reset_to_type(E->value, p_p->typed_value.type);
	}
	return E->value;
}

// Untyped keys pass the key check unchanged, so the hot paths below use the
// caller's key directly instead of a checked copy: entries never move, so
// the key stays valid even when it refers into this dictionary.

Variant &Dictionary::operator[](const Variant &p_key) {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return _index_slot(_p, p_key);
	}
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return _fallback_slot(_p);
	}
	return _index_slot(_p, key);
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	static const Variant empty;
	const Variant *probe = &p_key;
	Variant key;
	if (unlikely(_p->typed_key.type != Variant::NIL)) {
		key = p_key;
		if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
			return _fallback_slot(_p);
		}
		probe = &key;
	}
	const Variant *value = _p->variant_map.getptr(*probe);
	ERR_FAIL_COND_V_MSG(!value, empty, vformat(R"(Bug: Dictionary::operator[] used when there was no value for the given key "%s". Please report.)", *probe));
	return *value;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return _p->variant_map.getptr(p_key);
	}
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	return _p->variant_map.getptr(key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant key = p_key;
	if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	Variant *value = _p->variant_map.getptr(key);
	if (unlikely(_p->read_only != nullptr && value != nullptr)) {
		*_p->read_only = *value;
		return _p->read_only;
	}
	return value;
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(key);
	if (value) {
		return *value;
	}
	return Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		const Variant *value = _p->variant_map.getptr(p_key);
		return value ? *value : p_default;
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *value = getptr(key);
	if (value) {
		return *value;
	}
	return p_default;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *existing = getptr(key);
	if (existing) {
		return *existing;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	operator[](key) = value;
	return value;
}

// Stores a checked key and value: an existing key keeps its position.
static bool _store(DictionaryPrivate *p_p, const Variant &p_key, const Variant &p_value) {
	Variant *slot = p_p->variant_map.getptr(p_key);
	if (slot) {
		*slot = p_value;
		return true;
	}
	return bool(p_p->variant_map.insert(p_key, p_value));
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	if (likely(_p->typed_key.type == Variant::NIL && _p->typed_value.type == Variant::NIL)) {
		return _store(_p, p_key, p_value);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	return _store(_p, key, value);
}

bool Dictionary::has(const Variant &p_key) const {
	if (likely(_p->typed_key.type == Variant::NIL)) {
		return _p->variant_map.has(p_key);
	}
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (E.value.hash_compare(value, 0, true)) {
			return E.key;
		}
	}
	return Variant();
}

bool Dictionary::erase(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

void Dictionary::reserve(int p_new_capacity) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
	_p->variant_map.reserve((uint32_t)p_new_capacity);
}

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

/* Iteration */

Dictionary::ConstIterator Dictionary::begin() const {
	return _p->variant_map.begin();
}

Dictionary::ConstIterator Dictionary::end() const {
	return _p->variant_map.end();
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		ConstIterator E = _p->variant_map.begin();
		return E ? &E->key : nullptr;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	ConstIterator E = _p->variant_map.find(key);
	if (!E) {
		return nullptr;
	}
	++E;
	return E ? &E->key : nullptr;
}

LocalVector<Variant> Dictionary::get_key_list() const {
	LocalVector<Variant> keys;
	keys.reserve(_p->variant_map.size());
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		keys.push_back(E.key);
	}
	return keys;
}

Variant Dictionary::get_key_at_index(int p_index) const {
	if (p_index < 0) {
		return Variant();
	}
	int index = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (index == p_index) {
			return E.key;
		}
		index++;
	}
	return Variant();
}

Variant Dictionary::get_value_at_index(int p_index) const {
	if (p_index < 0) {
		return Variant();
	}
	int index = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		if (index == p_index) {
			return E.value;
		}
		index++;
	}
	return Variant();
}

/* Whole-dictionary operations */

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	// Checked first so that a dictionary equals itself whatever it holds.
	if (_p == p_dictionary._p) {
		return true;
	}
	const Map &this_map = _p->variant_map;
	const Map &other_map = p_dictionary._p->variant_map;
	if (this_map.size() != other_map.size()) {
		return false;
	}
	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &this_E : this_map) {
		const Variant *other_value = other_map.getptr(this_E.key);
		if (other_value == nullptr || !this_E.value.hash_compare(*other_value, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);
	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		h = hash_murmur3_one_32(E.key.recursive_hash(p_recursion_count), h);
		h = hash_murmur3_one_32(E.value.recursive_hash(p_recursion_count), h);
	}
	return hash_fmix32(h);
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, Variant::DEEP_DUPLICATE_NONE, 0);
}

Dictionary Dictionary::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;

	if (unlikely(p_recursion_count > MAX_RECURSION)) {
		ERR_PRINT("Max recursion reached");
		return n;
	}

	n.reserve(_p->variant_map.size());

	// The entries passed the key and value checks when they were stored, so
	// they go straight into the new table: checking again would drop an entry
	// whose object has been freed since.
	if (p_deep) {
		const Variant::DeepDuplicateMode mode = (Variant::DeepDuplicateMode)p_deep_subresources_mode;
		p_recursion_count++;
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			Variant value = E.value.recursive_duplicate(true, mode, p_recursion_count);
			const Variant key = E.key.recursive_duplicate(true, mode, p_recursion_count);
			_store(n._p, key, value);
		}
		// The outermost copy ends the session in which the resources it
		// held were copied.
		if (p_recursion_count == 1) {
			Resource::clear_duplicate_remap();
		}
	} else {
		for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
			_store(n._p, E.key, E.value);
		}
	}
	return n;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
		Variant key = E.key;
		Variant value = E.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary ret = duplicate();
	ret.merge(p_dictionary, p_overwrite);
	return ret;
}

// The order of sort(): a before b when the less-than operator is defined for
// the pair and true; keys of types it does not compare stay as they are.
struct DictionaryKeyLess {
	bool operator()(const Variant &p_lhs, const Variant &p_rhs) const {
		Variant result;
		bool valid = false;
		Variant::evaluate(Variant::OP_LESS, p_lhs, p_rhs, result, valid);
		return valid && result.booleanize();
	}
};

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.sort(DictionaryKeyLess());
}

Array Dictionary::keys() const {
	Array varr;
	if (_p->typed_key.type != Variant::NIL) {
		varr.set_typed(_p->typed_key.type, _p->typed_key.class_name, _p->typed_key.script.script);
	}
	if (_p->variant_map.is_empty()) {
		return varr;
	}
	varr.resize(size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		varr[i] = E.key;
		i++;
	}
	return varr;
}

Array Dictionary::values() const {
	Array varr;
	if (_p->typed_value.type != Variant::NIL) {
		varr.set_typed(_p->typed_value.type, _p->typed_value.class_name, _p->typed_value.script.script);
	}
	if (_p->variant_map.is_empty()) {
		return varr;
	}
	varr.resize(size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &E : _p->variant_map) {
		varr[i] = E.value;
		i++;
	}
	return varr;
}

/* Typing */

void Dictionary::set_typed(const ContainerType &p_key_type, const ContainerType &p_value_type) {
	set_typed(p_key_type.builtin_type, p_key_type.class_name, p_key_type.script, p_value_type.builtin_type, p_value_type.class_name, p_value_type.script);
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	const ContainerScript key_script = ContainerScript::from_variant(p_key_script);
	ERR_FAIL_COND_MSG(key_script.is_valid() && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	const ContainerScript value_script = ContainerScript::from_variant(p_value_script);
	ERR_FAIL_COND_MSG(value_script.is_valid() && p_value_class_name == StringName(), "Script class can only be set together with base class name.");

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.container_name = "TypedDictionary.Key";

	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.container_name = "TypedDictionary.Value";
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

static ContainerType _container_type_of(const ContainerTypeValidate &p_record) {
	ContainerType type;
	type.builtin_type = p_record.type;
	type.class_name = p_record.class_name;
	type.script = p_record.script.to_variant();
	return type;
}

ContainerType Dictionary::get_key_type() const {
	return _container_type_of(_p->typed_key);
}

ContainerType Dictionary::get_value_type() const {
	return _container_type_of(_p->typed_value);
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	return _p->typed_key.script.to_variant();
}

Variant Dictionary::get_typed_value_script() const {
	return _p->typed_value.script.to_variant();
}

const ContainerTypeValidate &Dictionary::get_key_type_record() const {
	return _p->typed_key;
}

const ContainerTypeValidate &Dictionary::get_value_type_record() const {
	return _p->typed_value;
}

/* Assignment */

// How assign() brings the keys or the values of the source to this
// dictionary's type on one side.
enum class AssignRule {
	TAKE_OVER, // copied unchecked
	OBJECT_CHECK, // Nil and null objects copied, other objects checked
	CONVERT_EACH, // values of the type copied, others constructed as the type
	CONVERT_ALL, // every value constructed as the type
	REFUSE, // the two types do not convert
};

static AssignRule _assign_rule(const ContainerTypeValidate &p_source, const ContainerTypeValidate &p_target) {
	if (p_target == p_source || p_target.type == Variant::NIL || (p_source.type == Variant::OBJECT && p_target.can_reference(p_source))) {
		return AssignRule::TAKE_OVER;
	}
	if ((p_source.type == Variant::NIL && p_target.type == Variant::OBJECT) || (p_source.type == Variant::OBJECT && p_source.can_reference(p_target))) {
		return AssignRule::OBJECT_CHECK;
	}
	if (p_target.type == Variant::OBJECT || p_source.type == Variant::OBJECT) {
		return AssignRule::REFUSE;
	}
	if (p_source.type == Variant::NIL) {
		return AssignRule::CONVERT_EACH;
	}
	if (Variant::can_convert_strict(p_source.type, p_target.type)) {
		return AssignRule::CONVERT_ALL;
	}
	return AssignRule::REFUSE;
}

void Dictionary::assign(const Dictionary &p_dictionary) {
	const ContainerTypeValidate &typed_key = _p->typed_key;
	const ContainerTypeValidate &typed_value = _p->typed_value;
	const ContainerTypeValidate &typed_key_source = p_dictionary._p->typed_key;
	const ContainerTypeValidate &typed_value_source = p_dictionary._p->typed_value;

	const AssignRule key_rule = _assign_rule(typed_key_source, typed_key);
	const AssignRule value_rule = _assign_rule(typed_value_source, typed_value);

	if (key_rule == AssignRule::TAKE_OVER && value_rule == AssignRule::TAKE_OVER) {
		if (_p != p_dictionary._p) {
			_p->variant_map = p_dictionary._p->variant_map;
		}
		return;
	}

	const uint32_t count = p_dictionary._p->variant_map.size();
	LocalVector<Variant> keys;
	LocalVector<Variant> values;
	keys.resize(count);
	values.resize(count);
	{
		uint32_t i = 0;
		for (const KeyValue<Variant, Variant> &E : p_dictionary._p->variant_map) {
			keys[i] = E.key;
			values[i] = E.value;
			i++;
		}
	}

	// Keys first, then values: each side is converted in place by its rule.
	for (int side = 0; side < 2; side++) {
		const bool is_key = side == 0;
		const AssignRule rule = is_key ? key_rule : value_rule;
		const ContainerTypeValidate &target = is_key ? typed_key : typed_value;
		LocalVector<Variant> &items = is_key ? keys : values;

		if (rule == AssignRule::REFUSE) {
			ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Dictionary[%s, %s]" to "Dictionary[%s, %s]".)", Variant::get_type_name(typed_key_source.type), Variant::get_type_name(typed_value_source.type), Variant::get_type_name(typed_key.type), Variant::get_type_name(typed_value.type)));
		}
		if (rule == AssignRule::TAKE_OVER) {
			continue;
		}

		for (uint32_t i = 0; i < count; i++) {
			Variant &item = items[i];
			const Variant::Type item_type = item.get_type();
			// Built only when reporting; a value's report names its key as
			// converted already.
			auto refusal = [&]() {
				return is_key
						? vformat(R"(Unable to convert key from "%s" to "%s".)", Variant::get_type_name(item_type), Variant::get_type_name(target.type))
						: vformat(R"(Unable to convert value at key "%s" from "%s" to "%s".)", keys[i], Variant::get_type_name(item_type), Variant::get_type_name(target.type));
			};

			if (rule == AssignRule::OBJECT_CHECK) {
				if (item_type == Variant::NIL) {
					continue;
				}
				if (item_type == Variant::OBJECT && target.validate_object(item, "assign")) {
					continue;
				}
				ERR_FAIL_MSG(refusal());
			}

			if (rule == AssignRule::CONVERT_EACH) {
				if (item_type == target.type) {
					continue;
				}
				if (!Variant::can_convert_strict(item_type, target.type)) {
					ERR_FAIL_MSG(refusal());
				}
			}

			Callable::CallError ce;
			Variant converted;
			const Variant *args[] = { &item };
			Variant::construct(target.type, converted, args, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, refusal());
			item = std::move(converted);
		}
	}

	Map new_map;
	new_map.reserve(count);
	for (uint32_t i = 0; i < count; i++) {
		new_map.insert(keys[i], values[i]);
	}
	_p->variant_map = new_map;
}
