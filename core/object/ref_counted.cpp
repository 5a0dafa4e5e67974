#include "core/object/ref_counted.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/variant/variant.h"

void RefCounted::_bind_methods() {
	ClassDB::bind_method(make_method_definition("init_ref"), &RefCounted::init_ref);
	ClassDB::bind_method(make_method_definition("reference"), &RefCounted::reference);
	ClassDB::bind_method(make_method_definition("unreference"), &RefCounted::unreference);
	ClassDB::bind_method(make_method_definition("get_reference_count"), &RefCounted::get_reference_count);
}

RefCounted::RefCounted() :
		Object(KIND_REF_COUNTED) {
	reference_count.store(1, std::memory_order_release);
	init_count.store(1, std::memory_order_release);
	active_unreferences.store(0, std::memory_order_release);
}

RefCounted::RefCounted(uint32_t p_extra_kind_mask) :
		Object(KIND_REF_COUNTED | p_extra_kind_mask) {
	reference_count.store(1, std::memory_order_release);
	init_count.store(1, std::memory_order_release);
	active_unreferences.store(0, std::memory_order_release);
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// The first handle takes over the reference implied by creation.
	if (init_count.load(std::memory_order_acquire) == 1 && init_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		unreference();
	}
	return true;
}

bool RefCounted::reference() {
	uint32_t count = reference_count.load(std::memory_order_acquire);
	do {
		// A count of 0 means the object is being destroyed: nobody may revive it.
		if (count == 0) {
			return false;
		}
	} while (!reference_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire));

	// Only the step from one holder to two concerns the script and the
	// language bindings, which may hold the object themselves.
	if (count == 1) {
		if (get_script_instance()) {
			get_script_instance()->refcount_incremented();
		}
		if (_instance_binding_count > 0) {
			NonRecursiveMutexGuard guard(_instance_binding_mutex);
			for (uint32_t i = 0; i < _instance_binding_count; i++) {
				if (_instance_bindings[i].reference_callback) {
					_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, true);
				}
			}
		}
	}
	return true;
}

bool RefCounted::unreference() {
	active_unreferences.fetch_add(1, std::memory_order_acq_rel);
	const uint32_t new_count = reference_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
	if (new_count > 1) {
		active_unreferences.fetch_sub(1, std::memory_order_acq_rel);
		return false;
	}

	bool die = new_count == 0;

	// The script and the bindings hear of the steps to one holder and to
	// none, and may keep the object alive.
	if (get_script_instance()) {
		const bool script_ret = get_script_instance()->refcount_decremented();
		die = die && script_ret;
	}
	bool bindings_ret = true;
	if (_instance_binding_count > 0) {
		NonRecursiveMutexGuard guard(_instance_binding_mutex);
		for (uint32_t i = 0; i < _instance_binding_count; i++) {
			if (_instance_bindings[i].reference_callback) {
				if (!_instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, false)) {
					bindings_ret = false;
				}
			}
		}
	}

	active_unreferences.fetch_sub(1, std::memory_order_acq_rel);
	if (die && bindings_ret) {
		// Another unreference may still be running on this object; the
		// caller destroys it as soon as this returns.
		while (active_unreferences.load(std::memory_order_acquire) != 0) {
		}
		return true;
	}
	return false;
}

int RefCounted::get_reference_count() const {
	return (int)reference_count.load(std::memory_order_acquire);
}

void RefCounted::rearm_init_ref() {
	uint32_t current = init_count.load(std::memory_order_acquire);
	while (true) {
		if (current == 0) {
			init_count.store(1, std::memory_order_release);
			return;
		}
		if (init_count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			// A raise that wrapped to 0 would read as taken over.
			if (current == UINT32_MAX) {
				init_count.store(1, std::memory_order_release);
			}
			return;
		}
	}
}

void WeakRef::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_ref"), &WeakRef::get_ref);
}

Variant WeakRef::get_ref() const {
	if (target_id.is_null()) {
		return Variant();
	}

	Object *object = ObjectDB::get_instance(target_id);
	if (!object) {
		return Variant();
	}
	if (!object->is_ref_counted()) {
		return Variant(object);
	}

	// Holding a reference while the result is built keeps the object from
	// dying in between; a dying object yields an Object-typed null.
	Ref<RefCounted> held = static_cast<RefCounted *>(object);
	return Variant(held.ptr());
}

void WeakRef::set_target_object(const Object *p_object) {
	target_id = p_object ? p_object->get_instance_id() : ObjectID();
}

void WeakRef::set_target_ref(const Ref<RefCounted> &p_reference) {
	target_id = p_reference.is_valid() ? p_reference->get_instance_id() : ObjectID();
}
