#pragma once

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"

class Object;
class Variant;

// Work that must run later: calls, notifications and property sets, packed
// one after another into fixed-size pages and run in order by flush(). The
// number of pages is capped so that a runaway producer fails loudly instead
// of eating memory.
class CallQueue {
public:
	enum {
		PAGE_SIZE_BYTES = 4096,
	};

	struct Page {
		alignas(8) uint8_t data[PAGE_SIZE_BYTES];
	};

	// Several queues may share one allocator; it has its own lock.
	typedef PagedAllocator<Page, true> Allocator;

private:
	enum {
		MESSAGE_CALL,
		MESSAGE_NOTIFICATION,
		MESSAGE_SET,
		MESSAGE_KIND_MASK = 0x1FFF,
		FLAG_TARGETLESS_OK = 0x2000, // The callable names no object and needs none.
		FLAG_REPORT_ERROR = 0x4000,
	};

	// The header of a message; its arguments follow it in the page.
	struct Message {
		Callable callable;
		uint16_t kind_and_flags;
		// The notification number for a notification; 32 bits wide (the
		// header is 24 bytes either way) so that no number is cut short.
		int32_t argument_count;
	};
	static_assert(sizeof(Message) == 24, "a message header takes 24 bytes");

	// Takes the lock unless the queue is the calling thread's own, which no
	// other thread touches; remembers which so that the release matches even
	// when the thread's queue changes in between.
	class LockScope;

	Mutex queue_lock;
	Allocator *page_allocator = nullptr;
	bool owns_allocator = false;
	LocalVector<Page *> page_list;
	LocalVector<uint32_t> page_fill;
	uint32_t page_limit = 0;
	uint32_t pages_in_use = 0;
	bool flush_running = false;
	String overflow_text;

	bool _is_own_thread_queue() const;
	void _add_page();
	// Reserves room for one message at the end of the last page in use; null
	// when the queue is full.
	uint8_t *_reserve(uint32_t p_room_needed);
	static uint32_t _message_size(const Message *p_message);
	static void _destroy_message(Message *p_message);
	void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);

public:
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_method_call(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_method_call(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);
	Error push_property_set(ObjectID p_id, const StringName &p_property, const Variant &p_value);
	Error push_property_set(Object *p_object, const StringName &p_property, const Variant &p_value);

	// Runs every queued message, including those pushed while it runs.
	// ERR_BUSY when called from inside a flush of this queue.
	Error flush();
	// Drops every queued message without running it.
	void clear();
	// Prints what the queue holds, grouped by kind and target.
	void print_statistics();

	bool is_flush_running() const { return flush_running; }
	bool has_pending_messages() const;
	int get_reserved_bytes() const { return int(page_list.size()) * PAGE_SIZE_BYTES; }

	// With a null allocator the queue creates and owns one of its own.
	CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();

	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;
};

// The engine-wide deferred-call queue. A thread may install a queue of its
// own, which then takes that thread's deferred work instead.
class MessageQueue : public CallQueue {
	static inline CallQueue *main_singleton = nullptr;
	static inline thread_local CallQueue *thread_singleton = nullptr;

	friend class CallQueue;

public:
	// The size cap of the engine-wide queue, in MiB; 256 pages make one.
	static constexpr int MAX_SIZE_MB_DEFAULT = 32;

	_FORCE_INLINE_ static CallQueue *get_singleton() {
		return thread_singleton ? thread_singleton : main_singleton;
	}
	static CallQueue *get_main_singleton() { return main_singleton; }

	// A thread's own queue must be removed here before it is deleted.
	static void set_thread_queue_override(CallQueue *p_thread_queue);
	static CallQueue **get_thread_queue_slot();

	MessageQueue();
	~MessageQueue() override;
};
