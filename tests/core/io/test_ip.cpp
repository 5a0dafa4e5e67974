#include "core/io/ip.h"

#include "core/io/ip_unix.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return p_string.to_utf8().get_data();
}

bool wait_for_status(IP *p_ip, IP::ResolverID p_id, IP::ResolverStatus p_status) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (std::chrono::steady_clock::now() < end) {
		if (p_ip->get_resolve_item_status(p_id) == p_status) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}

// A resolver whose answers the test decides: "<a>.<b>.<c>.<d>.test" resolves
// to that IPv4 address, "slow.test" waits until released, anything else
// resolves to nothing. Every lookup is counted.
class ScriptedIP : public IP {
	NRCLASS(ScriptedIP, IP);

	mutable std::mutex gate_mutex;
	mutable std::condition_variable gate;
	bool released = true;

public:
	mutable std::atomic<int> lookups{ 0 };
	mutable std::atomic<bool> slow_started{ false };
	HashMap<String, Interface_Info> interfaces;

	void hold() {
		std::lock_guard lock(gate_mutex);
		released = false;
	}
	void release() {
		std::lock_guard lock(gate_mutex);
		released = true;
		gate.notify_all();
	}

	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type) const override {
		lookups++;
		if (p_hostname == "slow.test") {
			slow_started = true;
			std::unique_lock lock(gate_mutex);
			gate.wait(lock, [this]() { return released; });
			r_addresses.push_back(IPAddress("10.0.0.99"));
			return;
		}
		if (p_hostname.ends_with(".test")) {
			const String address = p_hostname.substr(0, p_hostname.length() - 5);
			if (IPAddress::is_valid_ip_address(address)) {
				r_addresses.push_back(IPAddress(address));
			}
		}
	}

	void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override {
		for (const KeyValue<String, Interface_Info> &E : interfaces) {
			r_interfaces->insert(E.key, E.value);
		}
	}

	static IP *create_scripted() { return memnew(ScriptedIP); }
	static void set_platform_create(IP *(*p_create)()) { _create = p_create; }

	~ScriptedIP() override {
		release();
		_stop_resolver();
	}
};

class IPTest : public testing::Test {
protected:
	ScriptedIP *ip = nullptr;
	ErrorCapture *cap = nullptr;

	void SetUp() override {
		cap = new ErrorCapture;
		ip = memnew(ScriptedIP);
	}
	void TearDown() override {
		if (ip) {
			memdelete(ip);
		}
		delete cap;
	}
};

} // namespace

TEST_F(IPTest, BlockingResolutionUsesTheCacheOfAnswers) {
	EXPECT_EQ(ip->resolve_hostname("10.1.2.3.test"), IPAddress("10.1.2.3"));
	EXPECT_EQ(ip->lookups, 1);
	const PackedStringArray texts = ip->resolve_hostname_addresses("10.1.2.3.test");
	ASSERT_EQ(texts.size(), 1);
	EXPECT_EQ(text(texts[0]), "10.1.2.3");
	EXPECT_EQ(ip->lookups, 1);

	// Another type is another key.
	ip->resolve_hostname("10.1.2.3.test", IP::TYPE_IPV4);
	EXPECT_EQ(ip->lookups, 2);

	// Names that resolve to nothing are asked again every time.
	EXPECT_FALSE(ip->resolve_hostname("nothing.test").is_valid());
	EXPECT_TRUE(ip->resolve_hostname_addresses("nothing.test").is_empty());
	EXPECT_EQ(ip->lookups, 4);

	// Clearing one host drops its four keys and nothing else.
	ip->resolve_hostname("10.9.9.9.test");
	EXPECT_EQ(ip->lookups, 5);
	ip->clear_cache("10.1.2.3.test");
	ip->resolve_hostname("10.1.2.3.test");
	ip->resolve_hostname("10.1.2.3.test", IP::TYPE_IPV4);
	ip->resolve_hostname("10.9.9.9.test");
	EXPECT_EQ(ip->lookups, 7);
	ip->clear_cache();
	ip->resolve_hostname("10.9.9.9.test");
	EXPECT_EQ(ip->lookups, 8);
	EXPECT_TRUE(cap->reports().empty());
}

TEST_F(IPTest, QueuedRequestsAreAnsweredByTheThread) {
	const IP::ResolverID id = ip->resolve_hostname_queue_item("10.0.0.1.test");
	ASSERT_GE(id, 0);
	ASSERT_TRUE(wait_for_status(ip, id, IP::RESOLVER_STATUS_DONE));
	EXPECT_EQ(ip->get_resolve_item_address(id), IPAddress("10.0.0.1"));
	const Array all = ip->get_resolve_item_addresses(id);
	ASSERT_EQ(all.size(), 1);
	EXPECT_EQ(text(all[0]), "10.0.0.1");

	// A cached name is done at once, without another lookup.
	const int lookups = ip->lookups;
	const IP::ResolverID cached = ip->resolve_hostname_queue_item("10.0.0.1.test");
	EXPECT_NE(cached, id);
	EXPECT_EQ(ip->get_resolve_item_status(cached), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip->lookups, lookups);

	// A failed lookup is an error status, reported when its address is read,
	// and is not cached.
	const IP::ResolverID failed = ip->resolve_hostname_queue_item("missing.test");
	ASSERT_TRUE(wait_for_status(ip, failed, IP::RESOLVER_STATUS_ERROR));
	EXPECT_TRUE(cap->reports().empty());
	EXPECT_FALSE(ip->get_resolve_item_address(failed).is_valid());
	EXPECT_TRUE(ip->get_resolve_item_addresses(failed).is_empty());
	ASSERT_EQ(cap->reports().size(), 2u);
	EXPECT_EQ(cap->reports()[0].error, "Resolve of 'missing.test' didn't complete yet.");
	EXPECT_EQ(cap->reports()[0].message, "");
	const int before_retry = ip->lookups;
	const IP::ResolverID retry = ip->resolve_hostname_queue_item("missing.test");
	ASSERT_TRUE(wait_for_status(ip, retry, IP::RESOLVER_STATUS_ERROR));
	EXPECT_EQ(ip->lookups, before_retry + 1);

	// Erasing frees the slot for the next request.
	ip->erase_resolve_item(id);
	EXPECT_EQ(ip->resolve_hostname_queue_item("10.0.0.1.test"), id);
}

TEST_F(IPTest, WaitingRequestsAndErasedSlots) {
	ip->hold();
	const IP::ResolverID id = ip->resolve_hostname_queue_item("slow.test");
	ASSERT_GE(id, 0);
	EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_WAITING);
	EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
	ASSERT_EQ(cap->reports().size(), 1u);
	EXPECT_EQ(cap->reports()[0].error, "Resolve of 'slow.test' didn't complete yet.");

	// While the thread is inside the lookup, the slot is erased and given to
	// another request: the late answer must not land in it.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!ip->slow_started && std::chrono::steady_clock::now() < end) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_TRUE(ip->slow_started);
	ip->erase_resolve_item(id);
	cap->clear();
	EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_NONE);
	ASSERT_EQ(cap->reports().size(), 1u);
	EXPECT_EQ(cap->reports()[0].error, "Condition status == IP::RESOLVER_STATUS_NONE");

	EXPECT_EQ(ip->resolve_hostname_queue_item("10.5.5.5.test"), id);
	ip->release();
	ASSERT_TRUE(wait_for_status(ip, id, IP::RESOLVER_STATUS_DONE));
	EXPECT_EQ(ip->get_resolve_item_address(id), IPAddress("10.5.5.5"));
}

TEST_F(IPTest, QueueHoldsAtMost256Requests) {
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ASSERT_EQ(ip->resolve_hostname_queue_item("10.0.0.7.test"), i);
	}
	EXPECT_EQ(ip->resolve_hostname_queue_item("10.0.0.7.test"), IP::RESOLVER_INVALID_ID);
	ASSERT_EQ(cap->reports().size(), 1u);
	EXPECT_EQ(cap->reports()[0].error, "Out of resolver queries");
	EXPECT_EQ(cap->reports()[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_NE(cap->reports()[0].file.find("core/io/ip"), std::string::npos);

	ip->erase_resolve_item(17);
	EXPECT_EQ(ip->resolve_hostname_queue_item("10.0.0.7.test"), 17);
}

TEST_F(IPTest, IdsOutsideTheQueueAreReported) {
	const std::string message_256 = "Too many concurrent DNS resolver queries (256, but should be 256 at most). Try performing less network requests at once.";
	EXPECT_EQ(ip->get_resolve_item_status(256), IP::RESOLVER_STATUS_NONE);
	EXPECT_EQ(ip->get_resolve_item_status(-1), IP::RESOLVER_STATUS_NONE);
	EXPECT_FALSE(ip->get_resolve_item_address(256).is_valid());
	EXPECT_TRUE(ip->get_resolve_item_addresses(1000).is_empty());
	ip->erase_resolve_item(-1);
	ASSERT_EQ(cap->reports().size(), 5u);
	EXPECT_EQ(cap->reports()[0].error, "Index p_id = 256 is out of bounds (IP::RESOLVER_MAX_QUERIES = 256).");
	EXPECT_EQ(cap->reports()[0].message, message_256);
	EXPECT_EQ(cap->reports()[1].message, "Too many concurrent DNS resolver queries (-1, but should be 256 at most). Try performing less network requests at once.");
	EXPECT_EQ(cap->reports()[3].function, "get_resolve_item_addresses");
}

TEST_F(IPTest, FactoryRefusesASecondSingleton) {
	EXPECT_EQ(IP::get_singleton(), ip);
	EXPECT_EQ(IP::create(), nullptr);
	ASSERT_EQ(cap->reports().size(), 1u);
	EXPECT_EQ(cap->reports()[0].error, "Condition \"singleton\" is true. Returning: nullptr");
	EXPECT_EQ(cap->reports()[0].message, "IP singleton already exists.");

	memdelete(ip);
	ip = nullptr;
	EXPECT_EQ(IP::get_singleton(), nullptr);
	cap->clear();
	ScriptedIP::set_platform_create(nullptr);
	EXPECT_EQ(IP::create(), nullptr);
	ASSERT_EQ(cap->reports().size(), 1u);
	EXPECT_EQ(cap->reports()[0].error, "Parameter \"_create\" is null.");

	ScriptedIP::set_platform_create(&ScriptedIP::create_scripted);
	ip = static_cast<ScriptedIP *>(IP::create());
	ASSERT_NE(ip, nullptr);
	EXPECT_EQ(IP::get_singleton(), ip);
	ScriptedIP::set_platform_create(nullptr);
}

TEST_F(IPTest, LocalAddressesComeInReverseOrder) {
	IP::Interface_Info info;
	info.name = "eth9";
	info.name_friendly = "Test Ethernet";
	info.index = "9";
	info.ip_addresses.push_back(IPAddress("192.168.0.2"));
	info.ip_addresses.push_back(IPAddress("fe80::2"));
	ip->interfaces.insert("eth9", info);

	List<IPAddress> addresses;
	ip->get_local_addresses(&addresses);
	ASSERT_EQ(addresses.size(), 2);
	EXPECT_EQ(addresses.front()->get(), IPAddress("fe80::2"));

	ClassDB::register_class<ScriptedIP>();
	Callable::CallError ce;
	const PackedStringArray texts = ip->callp("get_local_addresses", nullptr, 0, ce);
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(text(texts[1]), "192.168.0.2");

	const Array interfaces = ip->callp("get_local_interfaces", nullptr, 0, ce);
	ASSERT_EQ(interfaces.size(), 1);
	EXPECT_EQ(interfaces.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	const Dictionary entry = interfaces[0];
	EXPECT_EQ(text(entry["name"]), "eth9");
	EXPECT_EQ(text(entry["friendly"]), "Test Ethernet");
	EXPECT_EQ(text(entry["index"]), "9");
	const Array entry_addresses = entry["addresses"];
	ASSERT_EQ(entry_addresses.size(), 2);
	EXPECT_EQ(text(entry_addresses[0]), "fe80:0:0:0:0:0:0:2");

	// Scripts see addresses as text; nothing resolved is the empty text.
	const Variant host = String("10.4.4.4.test");
	const Variant *args[1] = { &host };
	EXPECT_EQ(String(ip->callp("resolve_hostname", args, 1, ce)), String("10.4.4.4"));
	const Variant nothing = String("nothing.test");
	const Variant *nothing_args[1] = { &nothing };
	EXPECT_EQ(String(ip->callp("resolve_hostname", nothing_args, 1, ce)), String());
	EXPECT_EQ(ClassDB::get_integer_constant("IP", "RESOLVER_MAX_QUERIES"), 256);
	EXPECT_EQ(ClassDB::get_integer_constant("IP", "TYPE_ANY"), 3);
}

// The platform resolver. Only names the machine knows without asking a name
// server: numeric addresses, "localhost" from the hosts file, and a text
// that is no host name at all.

TEST(IPUnix, ResolvesLocallyKnownNames) {
	ErrorCapture cap;
	IPUnix *ip = memnew(IPUnix);

	EXPECT_EQ(ip->resolve_hostname("localhost", IP::TYPE_IPV4), IPAddress("127.0.0.1"));
	EXPECT_EQ(ip->resolve_hostname("127.0.0.1"), IPAddress("127.0.0.1"));
	EXPECT_EQ(ip->resolve_hostname("::1", IP::TYPE_IPV6), IPAddress("::1"));
	EXPECT_FALSE(ip->resolve_hostname("127.0.0.1", IP::TYPE_IPV6).is_valid());
	EXPECT_FALSE(ip->resolve_hostname("not a host name").is_valid());

	const IP::ResolverID id = ip->resolve_hostname_queue_item("localhost", IP::TYPE_IPV4);
	ASSERT_TRUE(wait_for_status(ip, id, IP::RESOLVER_STATUS_DONE));
	EXPECT_EQ(ip->get_resolve_item_address(id), IPAddress("127.0.0.1"));
	const IP::ResolverID bad = ip->resolve_hostname_queue_item("not a host name");
	ASSERT_TRUE(wait_for_status(ip, bad, IP::RESOLVER_STATUS_ERROR));

	HashMap<String, IP::Interface_Info> interfaces;
	ip->get_local_interfaces(&interfaces);
	bool has_loopback = false;
	for (const KeyValue<String, IP::Interface_Info> &E : interfaces) {
		for (const IPAddress &address : E.value.ip_addresses) {
			has_loopback |= address == IPAddress("127.0.0.1");
		}
	}
	EXPECT_TRUE(has_loopback);
	EXPECT_TRUE(cap.reports().empty());
	memdelete(ip);
}
