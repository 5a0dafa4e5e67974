#pragma once

#include "core/io/ip_address.h"
#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/typed_array.h"

struct IPResolverPrivate;

// Turns host names into addresses and lists the machine's network
// interfaces. Lookups run either on the caller's thread or through a queue of
// requests that a background thread works through; both share one cache of
// successful answers. The platform subclass does the actual lookup.
class IP : public Object {
	NRCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	// A fixed underlying type: callers pass plain numbers, and values out of
	// range must be representable to be refused.
	enum Type : int32_t {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum {
		RESOLVER_MAX_QUERIES = 256,
		RESOLVER_INVALID_ID = -1
	};

	typedef int ResolverID;

	struct Interface_Info {
		String name;
		String name_friendly;
		String index;
		List<IPAddress> ip_addresses;
	};

private:
	IPResolverPrivate *resolver = nullptr;

	static inline IP *singleton = nullptr;

protected:
	// Set by the platform layer at start-up.
	static inline IP *(*_create)() = nullptr;

	static void _bind_methods();

	PackedStringArray _get_local_addresses() const;
	TypedArray<Dictionary> _get_local_interfaces() const;
	String _resolve_hostname_bind(const String &p_hostname, Type p_type);
	String _get_resolve_item_address_bind(ResolverID p_id) const;

	// Stops the resolver thread after its last pass. A platform subclass
	// calls it from its destructor, while its lookup can still be called.
	void _stop_resolver();

public:
	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	// Async resolver.
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;

	// The system lookup: appends what it finds, leaves the list untouched on
	// failure.
	virtual void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;
	Array get_resolve_item_addresses(ResolverID p_id) const;

	void erase_resolve_item(ResolverID p_id);

	void clear_cache(const String &p_hostname = "");

	virtual void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const = 0;

	static IP *get_singleton() { return singleton; }

	// The platform's instance, or null (reported) when one exists already or
	// the platform registered none.
	static IP *create();

	IP();
	~IP();
};

DECLARE_ENUM_TYPE(IP::Type)
DECLARE_ENUM_TYPE(IP::ResolverStatus)
