#include "core/io/ip.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/dictionary.h"

#include <atomic>

struct IPResolverPrivate {
	struct QueueItem {
		std::atomic<int32_t> status{ IP::RESOLVER_STATUS_NONE };

		List<IPAddress> response;

		String hostname;
		IP::Type type = IP::TYPE_NONE;
		// Bumped each time the slot is queued, so that an answer the thread
		// fetched for an erased request is not stored into the slot's next
		// request.
		uint32_t generation = 0;
	};

	QueueItem queue[IP::RESOLVER_MAX_QUERIES];

	IP::ResolverID find_empty_id() const {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() == IP::RESOLVER_STATUS_NONE) {
				return i;
			}
		}
		return IP::RESOLVER_INVALID_ID;
	}

	Mutex mutex;
	Semaphore sem;

	Thread thread;
	SafeFlag thread_abort;
	// Cleared once the platform part of the owner is gone: its lookup can
	// no longer be called.
	SafeFlag lookups_enabled;
	IP *owner = nullptr;

	HashMap<String, List<IPAddress>> cache;

	static String get_cache_key(const String &p_hostname, IP::Type p_type) {
		return String::num_int64(p_type) + p_hostname;
	}

	void resolve_queues() {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() != IP::RESOLVER_STATUS_WAITING) {
				continue;
			}

			String hostname;
			IP::Type type;
			uint32_t generation;
			{
				MutexGuard guard(mutex);
				hostname = queue[i].hostname;
				type = queue[i].type;
				generation = queue[i].generation;
			}

			// The lookup may take seconds: never under the lock.
			List<IPAddress> response;
			if (lookups_enabled.is_set()) {
				owner->_resolve_hostname(response, hostname, type);
			}

			MutexGuard guard(mutex);
			// Erased meanwhile, and possibly queued again for another host.
			if (queue[i].status.load() != IP::RESOLVER_STATUS_WAITING || queue[i].generation != generation) {
				continue;
			}
			if (!response.is_empty()) {
				cache[get_cache_key(hostname, type)] = response;
			}
			queue[i].response = response;
			queue[i].status.store(response.is_empty() ? IP::RESOLVER_STATUS_ERROR : IP::RESOLVER_STATUS_DONE);
		}
	}

	static void _thread_function(void *self) {
		IPResolverPrivate *ipr = static_cast<IPResolverPrivate *>(self);

		while (!ipr->thread_abort.is_set()) {
			ipr->sem.wait();
			ipr->resolve_queues();
		}
	}
};

IPAddress IP::resolve_hostname(const String &p_hostname, IP::Type p_type) {
	const PackedStringArray addresses = resolve_hostname_addresses(p_hostname, p_type);
	return addresses.size() ? IPAddress(addresses[0]) : IPAddress();
}

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	List<IPAddress> res;
	const String key = IPResolverPrivate::get_cache_key(p_hostname, p_type);

	resolver->mutex.lock();
	if (resolver->cache.has(key)) {
		res = resolver->cache[key];
	} else {
		// Other callers and the resolver thread go on while the system looks
		// the name up.
		resolver->mutex.unlock();
		_resolve_hostname(res, p_hostname, p_type);
		resolver->mutex.lock();
		if (!res.is_empty()) {
			resolver->cache[key] = res;
		}
	}
	resolver->mutex.unlock();

	PackedStringArray result;
	for (const IPAddress &E : res) {
		result.push_back(String(E));
	}
	return result;
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, IP::Type p_type) {
	MutexGuard guard(resolver->mutex);

	const ResolverID id = resolver->find_empty_id();

	if (id == RESOLVER_INVALID_ID) {
		WARN_PRINT("Out of resolver queries");
		return id;
	}

	IPResolverPrivate::QueueItem &item = resolver->queue[id];
	const String key = IPResolverPrivate::get_cache_key(p_hostname, p_type);
	item.hostname = p_hostname;
	item.type = p_type;
	item.generation++;
	if (resolver->cache.has(key)) {
		item.response = resolver->cache[key];
		item.status.store(RESOLVER_STATUS_DONE);
	} else {
		item.response = List<IPAddress>();
		item.status.store(RESOLVER_STATUS_WAITING);
		if (resolver->thread.is_started()) {
			resolver->sem.post();
		} else {
			resolver->resolve_queues();
		}
	}

	return id;
}

#define RESOLVER_INDEX_MESSAGE(m_id) ("Too many concurrent DNS resolver queries (" + String::num_int64(m_id) + ", but should be " + String::num_int64(IP::RESOLVER_MAX_QUERIES) + " at most). Try performing less network requests at once.")

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, IP::RESOLVER_STATUS_NONE, RESOLVER_INDEX_MESSAGE(p_id));

	const IP::ResolverStatus res = IP::ResolverStatus(resolver->queue[p_id].status.load());
	if (res == IP::RESOLVER_STATUS_NONE) {
		ERR_PRINT("Condition status == IP::RESOLVER_STATUS_NONE");
		return IP::RESOLVER_STATUS_NONE;
	}
	return res;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, IPAddress(), RESOLVER_INDEX_MESSAGE(p_id));

	MutexGuard guard(resolver->mutex);

	if (resolver->queue[p_id].status.load() != IP::RESOLVER_STATUS_DONE) {
		ERR_PRINT("Resolve of '" + resolver->queue[p_id].hostname + "' didn't complete yet.");
		return IPAddress();
	}

	for (const IPAddress &E : resolver->queue[p_id].response) {
		if (E.is_valid()) {
			return E;
		}
	}
	return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, Array(), RESOLVER_INDEX_MESSAGE(p_id));
	MutexGuard guard(resolver->mutex);

	if (resolver->queue[p_id].status.load() != IP::RESOLVER_STATUS_DONE) {
		ERR_PRINT("Resolve of '" + resolver->queue[p_id].hostname + "' didn't complete yet.");
		return Array();
	}

	Array result;
	for (const IPAddress &E : resolver->queue[p_id].response) {
		if (E.is_valid()) {
			result.push_back(String(E));
		}
	}

	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	ERR_FAIL_INDEX_MSG(p_id, IP::RESOLVER_MAX_QUERIES, RESOLVER_INDEX_MESSAGE(p_id));

	resolver->queue[p_id].status.store(IP::RESOLVER_STATUS_NONE);
}

#undef RESOLVER_INDEX_MESSAGE

void IP::clear_cache(const String &p_hostname) {
	MutexGuard guard(resolver->mutex);

	if (p_hostname.is_empty()) {
		resolver->cache.clear();
	} else {
		resolver->cache.erase(IPResolverPrivate::get_cache_key(p_hostname, IP::TYPE_NONE));
		resolver->cache.erase(IPResolverPrivate::get_cache_key(p_hostname, IP::TYPE_IPV4));
		resolver->cache.erase(IPResolverPrivate::get_cache_key(p_hostname, IP::TYPE_IPV6));
		resolver->cache.erase(IPResolverPrivate::get_cache_key(p_hostname, IP::TYPE_ANY));
	}
}

PackedStringArray IP::_get_local_addresses() const {
	PackedStringArray addresses;
	List<IPAddress> ip_addresses;
	get_local_addresses(&ip_addresses);
	for (const IPAddress &E : ip_addresses) {
		addresses.push_back(String(E));
	}

	return addresses;
}

TypedArray<Dictionary> IP::_get_local_interfaces() const {
	TypedArray<Dictionary> results;
	HashMap<String, Interface_Info> interfaces;
	get_local_interfaces(&interfaces);
	for (KeyValue<String, Interface_Info> &E : interfaces) {
		Interface_Info &c = E.value;
		Dictionary rc;
		rc["name"] = c.name;
		rc["friendly"] = c.name_friendly;
		rc["index"] = c.index;

		Array ips;
		for (const IPAddress &F : c.ip_addresses) {
			ips.push_front(String(F));
		}
		rc["addresses"] = ips;

		results.push_front(rc);
	}

	return results;
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, Interface_Info> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, Interface_Info> &E : interfaces) {
		for (const IPAddress &F : E.value.ip_addresses) {
			r_addresses->push_front(F);
		}
	}
}

// Scripts see addresses as their text.
String IP::_resolve_hostname_bind(const String &p_hostname, Type p_type) {
	return String(resolve_hostname(p_hostname, p_type));
}

String IP::_get_resolve_item_address_bind(ResolverID p_id) const {
	return String(get_resolve_item_address(p_id));
}

void IP::_bind_methods() {
	ClassDB::bind_method(make_method_definition("resolve_hostname", "host", "ip_type"), &IP::_resolve_hostname_bind, IP::TYPE_ANY);
	ClassDB::bind_method(make_method_definition("resolve_hostname_addresses", "host", "ip_type"), &IP::resolve_hostname_addresses, IP::TYPE_ANY);
	ClassDB::bind_method(make_method_definition("resolve_hostname_queue_item", "host", "ip_type"), &IP::resolve_hostname_queue_item, IP::TYPE_ANY);
	ClassDB::bind_method(make_method_definition("get_resolve_item_status", "id"), &IP::get_resolve_item_status);
	ClassDB::bind_method(make_method_definition("get_resolve_item_address", "id"), &IP::_get_resolve_item_address_bind);
	ClassDB::bind_method(make_method_definition("get_resolve_item_addresses", "id"), &IP::get_resolve_item_addresses);
	ClassDB::bind_method(make_method_definition("erase_resolve_item", "id"), &IP::erase_resolve_item);
	ClassDB::bind_method(make_method_definition("get_local_addresses"), &IP::_get_local_addresses);
	ClassDB::bind_method(make_method_definition("get_local_interfaces"), &IP::_get_local_interfaces);
	ClassDB::bind_method(make_method_definition("clear_cache", "hostname"), &IP::clear_cache, "");

	const StringName class_name = get_nrtype_static()->get_name();
	ClassDB::bind_integer_constant(class_name, StringName(), "RESOLVER_MAX_QUERIES", RESOLVER_MAX_QUERIES);
	ClassDB::bind_integer_constant(class_name, StringName(), "RESOLVER_INVALID_ID", RESOLVER_INVALID_ID);

	const StringName status_enum("ResolverStatus");
	ClassDB::bind_integer_constant(class_name, status_enum, "RESOLVER_STATUS_NONE", RESOLVER_STATUS_NONE);
	ClassDB::bind_integer_constant(class_name, status_enum, "RESOLVER_STATUS_WAITING", RESOLVER_STATUS_WAITING);
	ClassDB::bind_integer_constant(class_name, status_enum, "RESOLVER_STATUS_DONE", RESOLVER_STATUS_DONE);
	ClassDB::bind_integer_constant(class_name, status_enum, "RESOLVER_STATUS_ERROR", RESOLVER_STATUS_ERROR);

	const StringName type_enum("Type");
	ClassDB::bind_integer_constant(class_name, type_enum, "TYPE_NONE", TYPE_NONE);
	ClassDB::bind_integer_constant(class_name, type_enum, "TYPE_IPV4", TYPE_IPV4);
	ClassDB::bind_integer_constant(class_name, type_enum, "TYPE_IPV6", TYPE_IPV6);
	ClassDB::bind_integer_constant(class_name, type_enum, "TYPE_ANY", TYPE_ANY);
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

void IP::_stop_resolver() {
	if (!resolver->thread.is_started()) {
		return;
	}
	// The thread runs one more pass before it sees the flag, so requests
	// still waiting are answered.
	resolver->thread_abort.set();
	resolver->sem.post();
	resolver->thread.wait_to_finish();
}

IP::IP() {
	singleton = this;
	resolver = memnew(IPResolverPrivate);
	resolver->owner = this;
	resolver->lookups_enabled.set();

	resolver->thread_abort.clear();
	resolver->thread.start(&IPResolverPrivate::_thread_function, resolver);
}

IP::~IP() {
	// Platform subclasses stop the thread in their own destructor; past this
	// point their lookup is gone.
	resolver->lookups_enabled.clear();
	_stop_resolver();

	memdelete(resolver);
	if (singleton == this) {
		singleton = nullptr;
	}
}
