#include "core/object/message_queue.h"

#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <alloca.h>
#include <cstdio>

// The sizes that the limits and the out-of-memory reports are stated in: a
// page holds at most (4096 - 24) / 24 = 169 arguments.
static_assert(sizeof(Variant) == 24, "a queued argument takes 24 bytes");

class CallQueue::LockScope {
	const CallQueue *queue;
	bool locked = false;

public:
	void relock() {
		if (!queue->_is_own_thread_queue()) {
			queue->queue_lock.lock();
			locked = true;
		}
	}
	void unlock() {
		if (locked) {
			locked = false;
			queue->queue_lock.unlock();
		}
	}

	explicit LockScope(const CallQueue *p_queue) :
			queue(p_queue) { relock(); }
	~LockScope() { unlock(); }
};

bool CallQueue::_is_own_thread_queue() const {
	return MessageQueue::thread_singleton == this;
}

void CallQueue::_add_page() {
	if (page_fill.size() == pages_in_use) {
		page_list.push_back(page_allocator->alloc());
		page_fill.push_back(0);
	}
	page_fill[pages_in_use] = 0;
	pages_in_use++;
}

uint8_t *CallQueue::_reserve(uint32_t p_room_needed) {
	if (page_list.is_empty()) {
		_add_page();
	}
	const uint32_t last = pages_in_use - 1;
	if (page_fill[last] + p_room_needed > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_in_use >= page_limit) {
			return nullptr;
		}
		_add_page();
	}
	const uint32_t page = pages_in_use - 1;
	uint8_t *at = page_list[page]->data + page_fill[page];
	page_fill[page] += p_room_needed;
	return at;
}

uint32_t CallQueue::_message_size(const Message *p_message) {
	if ((p_message->kind_and_flags & MESSAGE_KIND_MASK) == MESSAGE_NOTIFICATION) {
		return sizeof(Message);
	}
	return sizeof(Message) + sizeof(Variant) * uint32_t(p_message->argument_count);
}

void CallQueue::_destroy_message(Message *p_message) {
	if ((p_message->kind_and_flags & MESSAGE_KIND_MASK) != MESSAGE_NOTIFICATION) {
		Variant *args = reinterpret_cast<Variant *>(p_message + 1);
		for (int32_t i = 0; i < p_message->argument_count; i++) {
			args[i].~Variant();
		}
	}
	p_message->~Message();
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	// A negative count would make the message look empty and stall the flush
	// on it.
	ERR_FAIL_COND_V(p_argcount < 0, ERR_INVALID_PARAMETER);
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant) * uint32_t(p_argcount);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, "Message is too large to fit on a page (" + String::num_int64(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	LockScope lock(this);

	uint8_t *buffer = _reserve(room_needed);
	if (buffer == nullptr) {
		// Straight to the C stream: the logger may itself be what floods the
		// queue.
		fprintf(stderr, "Failed method: %s. Message queue out of memory. %s\n", String(p_callable).to_utf8().get_data(), overflow_text.to_utf8().get_data());
		print_statistics();
		return ERR_OUT_OF_MEMORY;
	}

	Message *message = memnew_placement(buffer, Message);
	message->callable = p_callable;
	message->kind_and_flags = MESSAGE_CALL;
	if (p_show_error) {
		message->kind_and_flags |= FLAG_REPORT_ERROR;
	}
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		message->kind_and_flags |= FLAG_TARGETLESS_OK;
	}
	message->argument_count = p_argcount;

	Variant *args = reinterpret_cast<Variant *>(message + 1);
	for (int i = 0; i < p_argcount; i++) {
		memnew_placement(&args[i], Variant(*p_args[i]));
	}
	return OK;
}

Error CallQueue::push_method_call(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_method_call(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_object, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);

	LockScope lock(this);

	uint8_t *buffer = _reserve(sizeof(Message));
	if (buffer == nullptr) {
		fprintf(stderr, "Failed notification: %d target ID: %s. Message queue out of memory. %s\n", p_notification, String::num_uint64(uint64_t(p_id)).to_utf8().get_data(), overflow_text.to_utf8().get_data());
		print_statistics();
		return ERR_OUT_OF_MEMORY;
	}

	static const StringName notification_name("notification", true);
	Message *message = memnew_placement(buffer, Message);
	message->callable = Callable(p_id, notification_name);
	message->kind_and_flags = MESSAGE_NOTIFICATION;
	// The field is 32 bits wide, so every non-negative notification number
	// survives the trip.
	message->argument_count = p_notification;
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	return push_notification(p_object->get_instance_id(), p_notification);
}

Error CallQueue::push_property_set(ObjectID p_id, const StringName &p_property, const Variant &p_value) {
	LockScope lock(this);

	uint8_t *buffer = _reserve(sizeof(Message) + sizeof(Variant));
	if (buffer == nullptr) {
		Object *target = ObjectDB::get_instance(p_id);
		const String class_name = target ? String(target->get_class_name()) : String();
		fprintf(stderr, "Failed set: %s: %s target ID: %s. Message queue out of memory. %s\n", class_name.to_utf8().get_data(), String(p_property).to_utf8().get_data(), String::num_uint64(uint64_t(p_id)).to_utf8().get_data(), overflow_text.to_utf8().get_data());
		print_statistics();
		return ERR_OUT_OF_MEMORY;
	}

	Message *message = memnew_placement(buffer, Message);
	message->callable = Callable(p_id, p_property);
	message->kind_and_flags = MESSAGE_SET;
	message->argument_count = 1;
	memnew_placement(reinterpret_cast<Variant *>(message + 1), Variant(p_value));
	return OK;
}

Error CallQueue::push_property_set(Object *p_object, const StringName &p_property, const Variant &p_value) {
	return push_property_set(p_object->get_instance_id(), p_property, p_value);
}

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant **argptrs = nullptr;
	if (p_argcount) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}

	Callable::CallError ce;
	Variant ret;
	p_callable.callp(argptrs, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::callable_call_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	LockScope lock(this);

	if (page_list.is_empty()) {
		return OK;
	}
	if (flush_running) {
		return ERR_BUSY;
	}
	flush_running = true;

	uint32_t page = 0;
	uint32_t offset = 0;
	while (page < pages_in_use && offset < page_fill[page]) {
		// Pages never move, so the message stays put while the lock is
		// released; only page_list itself may grow meanwhile.
		Message *message = reinterpret_cast<Message *>(page_list[page]->data + offset);
		const uint32_t advance = _message_size(message);
		const uint16_t kind = message->kind_and_flags & MESSAGE_KIND_MASK;
		Object *target = message->callable.get_object();

		// What runs may push to this queue; its messages go behind this one
		// and run in this same flush.
		lock.unlock();

		Variant *args = reinterpret_cast<Variant *>(message + 1);
		switch (kind) {
			case MESSAGE_CALL: {
				if (target || (message->kind_and_flags & FLAG_TARGETLESS_OK)) {
					_call_function(message->callable, args, message->argument_count, message->kind_and_flags & FLAG_REPORT_ERROR);
				}
			} break;
			case MESSAGE_NOTIFICATION: {
				if (target) {
					target->notification(message->argument_count);
				}
			} break;
			case MESSAGE_SET: {
				if (target) {
					target->set(message->callable.get_method(), args[0]);
				}
			} break;
		}
		_destroy_message(message);

		lock.relock();
		// The fill is read after the run: messages pushed meanwhile may have
		// gone to this same page.
		if (offset + advance == page_fill[page]) {
			page++;
			offset = 0;
		} else {
			offset += advance;
		}
	}

	page_fill[0] = 0;
	pages_in_use = 1;
	flush_running = false;
	return OK;
}

void CallQueue::clear() {
	LockScope lock(this);

	if (page_list.is_empty()) {
		return;
	}
	for (uint32_t page = 0; page < pages_in_use; page++) {
		uint32_t offset = 0;
		while (offset < page_fill[page]) {
			Message *message = reinterpret_cast<Message *>(page_list[page]->data + offset);
			offset += _message_size(message);
			_destroy_message(message);
		}
	}
	pages_in_use = 1;
	page_fill[0] = 0;
}

namespace {
struct CallableHasher {
	static _FORCE_INLINE_ uint32_t hash(const Callable &p_callable) { return p_callable.hash(); }
};
} // namespace

void CallQueue::print_statistics() {
	LockScope lock(this);

	HashMap<StringName, int> set_count;
	HashMap<int, int> notify_count;
	HashMap<Callable, int, CallableHasher> call_count;
	int null_count = 0;

	for (uint32_t page = 0; page < pages_in_use; page++) {
		uint32_t offset = 0;
		while (offset < page_fill[page]) {
			const Message *message = reinterpret_cast<const Message *>(page_list[page]->data + offset);
			offset += _message_size(message);

			const Object *target = message->callable.get_object();
			bool counted = false;
			switch (message->kind_and_flags & MESSAGE_KIND_MASK) {
				case MESSAGE_CALL: {
					if (target || (message->kind_and_flags & FLAG_TARGETLESS_OK)) {
						call_count[message->callable]++;
						counted = true;
					}
				} break;
				case MESSAGE_NOTIFICATION: {
					if (target) {
						notify_count[message->argument_count]++;
						counted = true;
					}
				} break;
				case MESSAGE_SET: {
					if (target) {
						set_count[message->callable.get_method()]++;
						counted = true;
					}
				} break;
			}
			if (!counted) {
				print_line_text("Object was deleted while awaiting a callback.");
				null_count++;
			}
		}
	}

	print_line_text("TOTAL PAGES: " + String::num_int64(pages_in_use) + " (" + String::num_int64(int64_t(pages_in_use) * PAGE_SIZE_BYTES) + " bytes).");
	print_line_text("NULL count: " + String::num_int64(null_count) + ".");
	for (const KeyValue<StringName, int> &E : set_count) {
		print_line_text("SET " + String(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	for (const KeyValue<Callable, int> &E : call_count) {
		print_line_text("CALL " + String(E.key) + ": " + String::num_int64(E.value) + ".");
	}
	for (const KeyValue<int, int> &E : notify_count) {
		print_line_text("NOTIFY " + String::num_int64(E.key) + ": " + String::num_int64(E.value) + ".");
	}
}

bool CallQueue::has_pending_messages() const {
	if (pages_in_use == 0) {
		return false;
	}
	if (pages_in_use == 1) {
		return page_fill[0] != 0;
	}
	return true;
}

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_custom_allocator) {
		page_allocator = p_custom_allocator;
		owns_allocator = false;
	} else {
		page_allocator = memnew(Allocator);
		page_allocator->configure(16);
		owns_allocator = true;
	}
	page_limit = p_max_pages;
	overflow_text = p_error_text;
}

CallQueue::~CallQueue() {
	clear();
	for (Page *page : page_list) {
		page_allocator->free(page);
	}
	if (owns_allocator) {
		memdelete(page_allocator);
	}
}

// MessageQueue

void MessageQueue::set_thread_queue_override(CallQueue *p_thread_queue) {
	thread_singleton = p_thread_queue;
}

CallQueue **MessageQueue::get_thread_queue_slot() {
	return &thread_singleton;
}

MessageQueue::MessageQueue() :
		CallQueue(nullptr, uint32_t(MAX_SIZE_MB_DEFAULT) * 256, "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	// A queue that was refused as the second one must not unseat the first.
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}
