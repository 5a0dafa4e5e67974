#pragma once

#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/vector.h"

struct MethodInfo;

// The type record of one class: its name, its parent's record, the names of
// the class and all its ancestors, and the integer constants, enumerations
// and signals the class has, inherited and its own. A record copies its
// parent's tables when it is initialized; from then on the parent's record is
// frozen, so the copies stay true.
class NRType {
public:
	enum class InitState : uint32_t {
		UNINITIALIZED = 0,
		MUTABLE = 1,
		FROZEN = 2,
	};

	struct EnumRecord {
		StringName name;
		AHashMap<StringName, int64_t> constants;
		bool is_bitfield = false;
	};

private:
	NRType *super_type = nullptr;
	InitState init_state = InitState::UNINITIALIZED;
	StringName name;
	// The class itself first, then its ancestors nearest first.
	Vector<StringName> name_hierarchy;

	// Every table keeps insertion order. The full tables hold the inherited
	// entries as well; their enum records are borrowed from the class that
	// bound them, the self tables own theirs.
	AHashMap<StringName, int64_t> constant_map;
	AHashMap<StringName, int64_t> self_constant_map;
	AHashMap<StringName, EnumRecord *> enum_map;
	AHashMap<StringName, EnumRecord *> self_enum_map;
	AHashMap<StringName, MethodInfo *> signal_map;
	AHashMap<StringName, MethodInfo *> self_signal_map;

public:
	NRType(NRType *p_super_type, StringName p_name);
	~NRType();

	NRType(const NRType &) = delete;
	NRType &operator=(const NRType &) = delete;

	// Copies the parent's tables and freezes the parent.
	void initialize();

	void bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_value, bool p_is_bitfield);
	// Refused when the class or an ancestor already has a signal of the name.
	void add_signal(MethodInfo p_signal);
	// The first enumeration, in binding order, that holds the constant.
	const EnumRecord *get_constant_enum(const StringName &p_name, bool p_no_inheritance) const;

	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	_FORCE_INLINE_ NRType *get_super_type() const { return super_type; }
	const StringName &get_super_type_name() const;
	_FORCE_INLINE_ InitState get_init_state() const { return init_state; }
	_FORCE_INLINE_ const Vector<StringName> &get_name_hierarchy() const { return name_hierarchy; }
	_FORCE_INLINE_ const AHashMap<StringName, int64_t> &get_constant_map(bool p_no_inheritance) const { return p_no_inheritance ? self_constant_map : constant_map; }
	_FORCE_INLINE_ const AHashMap<StringName, EnumRecord *> &get_enum_map(bool p_no_inheritance) const { return p_no_inheritance ? self_enum_map : enum_map; }
	_FORCE_INLINE_ const AHashMap<StringName, MethodInfo *> &get_signal_map(bool p_no_inheritance) const { return p_no_inheritance ? self_signal_map : signal_map; }

	// The static record slots of the classes, in creation order. The class
	// database's cleanup destroys the records through them.
	static void record_static_instance(NRType **p_slot);
	static void cleanup();
};
