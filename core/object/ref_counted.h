#pragma once

#include "core/object/object.h"

#include <atomic>

// An object that lives as long as something holds a reference to it. A fresh
// object carries one reference that nobody owns yet; the first handle takes
// it over (init_ref), so that the count is 1 while one handle holds it.
class RefCounted : public Object {
	NRCLASS(RefCounted, Object);

	std::atomic<uint32_t> reference_count{ 0 };
	// 1 until the reference implied by creation has been taken over.
	std::atomic<uint32_t> init_count{ 0 };
	// unreference calls running at this moment; the last one waits for the
	// others before it lets its caller destroy the object.
	std::atomic<uint32_t> active_unreferences{ 0 };

protected:
	static void _bind_methods();

	// For subclasses that own a class-kind bit of their own.
	explicit RefCounted(uint32_t p_extra_kind_mask);

public:
	_FORCE_INLINE_ bool is_referenced() const { return init_count.load(std::memory_order_acquire) != 1; }
	// Takes the first reference of a fresh object, a further one otherwise.
	bool init_ref();
	// Takes one more reference; false when the count already reached 0.
	bool reference();
	// Drops one reference; true when that was the last and the object must go.
	bool unreference();
	int get_reference_count() const;
	// Marks the reference implied by creation as not taken over again, for
	// objects handed over with their count already raised.
	void rearm_init_ref();

	RefCounted();
	~RefCounted() override {}
};

// The counting handle of a RefCounted object. A handle that holds an object
// owns exactly one of its references; the last one to let go destroys it.
template <typename T>
class Ref {
	T *reference = nullptr;

	// Takes the new reference before the old one is dropped, so that
	// assigning a handle the object it already leads to never frees it.
	void _take_over(T *p_from, bool p_first_holder) {
		if (p_from == reference) {
			return;
		}
		T *old = reference;
		reference = nullptr;
		if (p_from) {
			const bool taken = p_first_holder ? p_from->init_ref() : p_from->reference();
			if (taken) {
				reference = p_from;
			}
		}
		_release(old);
	}

	static void _release(T *p_object) {
		if (p_object && p_object->unreference()) {
			memdelete(p_object);
		}
	}

public:
	_FORCE_INLINE_ T *ptr() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T &operator*() const { return *reference; }
	_FORCE_INLINE_ bool is_valid() const { return reference != nullptr; }
	_FORCE_INLINE_ bool is_null() const { return reference == nullptr; }

	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	template <typename T_Other>
	_FORCE_INLINE_ bool operator==(const Ref<T_Other> &p_r) const { return reference == p_r.ptr(); }
	template <typename T_Other>
	_FORCE_INLINE_ bool operator!=(const Ref<T_Other> &p_r) const { return reference != p_r.ptr(); }
	_FORCE_INLINE_ bool operator<(const Ref<T> &p_r) const { return reference < p_r.reference; }

	void operator=(const Ref &p_from) { _take_over(p_from.reference, false); }
	void operator=(Ref &&p_from) {
		if (reference == p_from.reference) {
			return;
		}
		T *old = reference;
		reference = p_from.reference;
		p_from.reference = nullptr;
		_release(old);
	}
	template <typename T_Other>
	void operator=(const Ref<T_Other> &p_from) { _take_over(dynamic_cast<T *>(p_from.ptr()), false); }
	// A raw object is taken with the first-holder rule: a fresh object's
	// implied reference becomes this handle's.
	void operator=(T *p_ptr) { _take_over(p_ptr, true); }
	template <typename T_Other>
	void operator=(T_Other *p_ptr) { _take_over(dynamic_cast<T *>(p_ptr), true); }

	// Drops the held reference.
	void unref() {
		T *old = reference;
		reference = nullptr;
		_release(old);
	}

	// Holds a new object of the handle's class.
	void instantiate() { _take_over(memnew(T), true); }
	template <typename... Args>
	void instantiate(Args &&...p_args) { _take_over(memnew(T(std::forward<Args>(p_args)...)), true); }

	Ref() = default;
	Ref(const Ref &p_from) { _take_over(p_from.reference, false); }
	Ref(Ref &&p_from) {
		reference = p_from.reference;
		p_from.reference = nullptr;
	}
	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) { _take_over(dynamic_cast<T *>(p_from.ptr()), false); }
	Ref(T *p_ptr) { _take_over(p_ptr, true); }

	~Ref() { unref(); }
};

// Remembers an object by its id only: it never keeps the object alive and
// hands out nothing once the object is gone.
class WeakRef : public RefCounted {
	NRCLASS(WeakRef, RefCounted);

	ObjectID target_id;

protected:
	static void _bind_methods();

public:
	// The object while it lives (a reference-counted one with a reference
	// of the result's own), else Nil.
	Variant get_ref() const;
	void set_target_object(const Object *p_object);
	void set_target_ref(const Ref<RefCounted> &p_reference);

	WeakRef() {}
};
