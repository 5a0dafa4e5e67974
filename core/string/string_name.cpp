#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"

#include <cstdio>

namespace {

constexpr uint32_t STRING_TABLE_BITS = 16;
constexpr uint32_t STRING_TABLE_LEN = 1u << STRING_TABLE_BITS;
constexpr uint32_t STRING_TABLE_MASK = STRING_TABLE_LEN - 1;

// Takes a reference unless the entry is already dying (count 0) or the count
// would wrap.
bool ref_if_alive(std::atomic<uint32_t> &p_refcount) {
	uint32_t count = p_refcount.load(std::memory_order_relaxed);
	while (true) {
		if (count == 0 || count == UINT32_MAX) {
			return false;
		}
		if (p_refcount.compare_exchange_weak(count, count + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
			return true;
		}
	}
}

} // namespace

// The process-wide table. It is built by this unit's static initialisation,
// so it exists before any other unit can call setup().
struct StringName::_Table {
	_Data *buckets[STRING_TABLE_LEN] = {};
	// Guards the buckets, the chains, the allocator and debug_references.
	NonRecursiveMutex mutex;
	// Serialised by the mutex, so the allocator needs no lock of its own.
	PagedAllocator<_Data> allocator;

	_Table() {
		allocator.configure(4096);
	}
};

StringName::_Table StringName::_table;

void StringName::setup() {
	ERR_FAIL_COND(configured);
	for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
		_table.buckets[i] = nullptr;
	}
	configured = true;
}

namespace {

String percent_text(uint32_t p_part, uint32_t p_total) {
	// An empty table would divide zero by zero; nothing was left unreferenced
	// then, so it reads as 0%.
	const float percent = p_total ? (float)p_part / (float)p_total * 100.0f : 0.0f;
	char buf[64];
	snprintf(buf, sizeof(buf), "%.2f", (double)percent);
	return String(buf);
}

} // namespace

void StringName::cleanup() {
	NonRecursiveMutexGuard guard(_table.mutex);

	if (debug_stringnames) {
		Vector<_Data *> entries;
		for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
			for (_Data *d = _table.buckets[i]; d; d = d->next) {
				entries.push_back(d);
			}
		}

		print_line_text("\nStringName reference ranking (from most to least referenced):\n");

		struct MostReferencedFirst {
			_FORCE_INLINE_ bool operator()(const _Data *p_a, const _Data *p_b) const {
				return p_a->debug_references > p_b->debug_references;
			}
		};
		if (!entries.is_empty()) {
			SortArray<_Data *, MostReferencedFirst> sorter;
			sorter.sort(entries.ptrw(), entries.size());
		}

		uint32_t never = 0;
		uint32_t rarely = 0;
		const uint32_t total = (uint32_t)entries.size();
		for (uint32_t i = 0; i < total; i++) {
			const _Data *d = entries[i];
			print_line_text(String::num_uint64(i + 1) + ": " + d->name + " - " + String::num_uint64(d->debug_references));
			if (d->debug_references == 0) {
				never++;
			} else if (d->debug_references < 5) {
				rarely++;
			}
		}

		const String total_text = String::num_uint64(total);
		print_line_text("\nOut of " + total_text + " StringNames, " + String::num_uint64(never) + " StringNames were never referenced during this run (0 times) (" + percent_text(never, total) + "%).");
		print_line_text("Out of " + total_text + " StringNames, " + String::num_uint64(rarely) + " StringNames were rarely referenced during this run (1-4 times) (" + percent_text(rarely, total) + "%).");
	}

	uint32_t lost_strings = 0;
	for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
		while (_table.buckets[i]) {
			_Data *d = _table.buckets[i];
			const uint32_t static_count = d->static_count.load(std::memory_order_relaxed);
			const uint32_t refcount = d->refcount.load(std::memory_order_relaxed);
			if (static_count != refcount) {
				// A non-static reference was never released.
				lost_strings++;
				if (verbose_output_enabled()) {
					print_line_text("Orphan StringName: " + d->name + " (static: " + String::num_uint64(static_count) + ", total: " + String::num_uint64(refcount) + ")");
				}
			}
			_table.buckets[i] = d->next;
			_table.allocator.free(d);
		}
	}
	if (lost_strings && verbose_output_enabled()) {
		print_line_text("StringName: " + String::num_uint64(lost_strings) + " unclaimed string names at exit.");
	}

	configured = false;
}

uint32_t StringName::get_empty_hash() {
	static const uint32_t empty_hash = String::hash("");
	return empty_hash;
}

template <typename T>
void StringName::_intern(const T &p_text, uint32_t p_hash, bool p_is_static) {
	const uint32_t idx = p_hash & STRING_TABLE_MASK;

	NonRecursiveMutexGuard guard(_table.mutex);

	for (_Data *d = _table.buckets[idx]; d; d = d->next) {
		if (d->hash != p_hash || !(d->name == p_text)) {
			continue;
		}
		if (ref_if_alive(d->refcount)) {
			if (p_is_static) {
				d->static_count.fetch_add(1, std::memory_order_relaxed);
			}
			if (debug_stringnames) {
				d->debug_references++;
			}
			_data = d;
			return;
		}
		// Dying: its releaser unlinks it once it gets the lock. A fresh entry
		// goes in front of it.
		break;
	}

	_Data *d = _table.allocator.alloc();
	d->name = p_text;
	d->refcount.store(1, std::memory_order_relaxed);
	d->static_count.store(p_is_static ? 1 : 0, std::memory_order_relaxed);
	d->hash = p_hash;
	d->prev = nullptr;
	d->next = _table.buckets[idx];

	if (debug_stringnames) {
		// Kept alive until tear-down so that the ranking sees every name,
		// and counted as static so that this is no orphan.
		ref_if_alive(d->refcount);
		d->static_count.fetch_add(1, std::memory_order_relaxed);
	}

	if (d->next) {
		d->next->prev = d;
	}
	_table.buckets[idx] = d;
	_data = d;
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);

	if (_data && _data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		NonRecursiveMutexGuard guard(_table.mutex);

		if (CoreGlobals::leak_reporting_enabled && _data->static_count.load(std::memory_order_relaxed) != 0) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + _data->name);
		}

		if (_data->prev) {
			_data->prev->next = _data->next;
		} else {
			_table.buckets[_data->hash & STRING_TABLE_MASK] = _data->next;
		}
		if (_data->next) {
			_data->next->prev = _data->prev;
		}

		// Destroying the entry releases its text.
		_table.allocator.free(_data);
	}

	_data = nullptr;
}

bool StringName::operator==(const String &p_name) const {
	if (_data) {
		return _data->name == p_name;
	}
	return p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
	if (_data) {
		return _data->name == p_name;
	}
	return !p_name || p_name[0] == 0;
}

const char32_t &StringName::operator[](int p_index) const {
	if (unlikely(!_data)) {
		CRASH_BAD_INDEX(p_index, 0);
	}
	return _data->name[p_index];
}

StringName &StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return *this;
	}

	unref();

	// After tear-down the other's entry is gone too; only a live table may be
	// read.
	if (configured && p_name._data && ref_if_alive(p_name._data->refcount)) {
		_data = p_name._data;
	} else {
		_data = nullptr;
	}
	return *this;
}

StringName &StringName::operator=(StringName &&p_name) {
	if (this == &p_name) {
		return *this;
	}
	if (_data == p_name._data) {
		// Already on that entry: the incoming reference is one too many.
		// After tear-down there is nothing left to release.
		if (configured) {
			p_name.unref();
		}
		return *this;
	}

	unref();
	_data = p_name._data;
	p_name._data = nullptr;
	return *this;
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);

	if (p_name._data && ref_if_alive(p_name._data->refcount)) {
		_data = p_name._data;
	}
}

StringName::StringName(const char *p_name, bool p_is_static) {
	ERR_FAIL_COND(!configured);

	if (!p_name || p_name[0] == 0) {
		return;
	}
	_intern(p_name, String::hash(p_name), p_is_static);
}

StringName::StringName(const String &p_name, bool p_is_static) {
	ERR_FAIL_COND(!configured);

	if (p_name.is_empty()) {
		return;
	}
	// The entry shares the String's buffer.
	_intern(p_name, p_name.hash(), p_is_static);
}

bool operator==(const char *p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}

bool String::operator==(const StringName &p_name) const {
	return p_name == *this;
}

bool String::operator!=(const StringName &p_name) const {
	return !(p_name == *this);
}
