#include "core/object/nrtype.h"

#include "core/object/method_info.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/local_vector.h"

static NonRecursiveMutex autorelease_pool_mutex;
static LocalVector<NRType **> nrtype_autorelease_pool;

NRType::NRType(NRType *p_super_type, StringName p_name) :
		super_type(p_super_type), name(std::move(p_name)) {
	name_hierarchy.push_back(name);
	if (super_type) {
		name_hierarchy.append_array(super_type->name_hierarchy);
	}
}

NRType::~NRType() {
	for (KeyValue<StringName, EnumRecord *> &E : self_enum_map) {
		memdelete(E.value);
	}
	for (KeyValue<StringName, MethodInfo *> &E : self_signal_map) {
		memdelete(E.value);
	}
}

const StringName &NRType::get_super_type_name() const {
	static const StringName no_name;
	return super_type ? super_type->name : no_name;
}

void NRType::initialize() {
	ERR_FAIL_COND(init_state != InitState::UNINITIALIZED);
	if (super_type) {
		// Our copies must stay a true picture of the parent.
		super_type->init_state = InitState::FROZEN;
		constant_map = super_type->constant_map;
		enum_map = super_type->enum_map;
		signal_map = super_type->signal_map;
	}
	init_state = InitState::MUTABLE;
}

void NRType::bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_value, bool p_is_bitfield) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	ERR_FAIL_COND_MSG(self_constant_map.has(p_name), "Class '" + String(name) + "' already has constant '" + String(p_name) + "'.");

	// An inherited constant of the same name keeps its place with the new value.
	constant_map.insert(p_name, p_value);
	self_constant_map.insert(p_name, p_value);

	if (p_enum_name.is_empty()) {
		return;
	}

	// A name qualified with its class ("Class.Enum") keeps only the enum part.
	StringName enum_name = p_enum_name;
	const String enum_text = p_enum_name;
	if (enum_text.find_char('.') != -1) {
		enum_name = enum_text.get_slicec('.', 1);
	}

	EnumRecord **existing = self_enum_map.getptr(enum_name);
	if (existing) {
		(*existing)->constants.insert(p_name, p_value);
		(*existing)->is_bitfield = p_is_bitfield;
		return;
	}

	EnumRecord *record = memnew(EnumRecord);
	record->name = enum_name;
	record->is_bitfield = p_is_bitfield;
	record->constants.insert(p_name, p_value);
	self_enum_map.insert(enum_name, record);
	// Shadows an inherited enum of the same name for this class only.
	enum_map.insert(enum_name, record);
}

void NRType::add_signal(MethodInfo p_signal) {
	ERR_FAIL_COND(!Thread::is_main_thread());
	ERR_FAIL_COND(init_state != InitState::MUTABLE);
	const StringName signal_name = p_signal.name;
	ERR_FAIL_COND_MSG(signal_map.has(signal_name), "Class '" + String(name) + "' already has signal '" + String(signal_name) + "'.");

	MethodInfo *record = memnew(MethodInfo(std::move(p_signal)));
	signal_map.insert(signal_name, record);
	self_signal_map.insert(signal_name, record);
}

const NRType::EnumRecord *NRType::get_constant_enum(const StringName &p_name, bool p_no_inheritance) const {
	for (const KeyValue<StringName, EnumRecord *> &E : get_enum_map(p_no_inheritance)) {
		if (E.value->constants.has(p_name)) {
			return E.value;
		}
	}
	return nullptr;
}

void NRType::record_static_instance(NRType **p_slot) {
	NonRecursiveMutexGuard guard(autorelease_pool_mutex);
	nrtype_autorelease_pool.push_back(p_slot);
}

void NRType::cleanup() {
	NonRecursiveMutexGuard guard(autorelease_pool_mutex);
	for (NRType **slot : nrtype_autorelease_pool) {
		if (*slot == nullptr) {
			WARN_PRINT("NRType in autorelease pool was cleaned up before being auto-released. Ignoring.");
			continue;
		}
		memdelete(*slot);
		*slot = nullptr;
	}
	nrtype_autorelease_pool = LocalVector<NRType **>();
}
