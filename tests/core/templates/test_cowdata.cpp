// The byte-count overflow tests instantiate CowData with sizes that can never
// be allocated; the optimizer then warns about copies the refused allocation
// never reaches.
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"

#include "core/templates/cowdata.h"

#include "core/os/engine_allocator.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// The three header words in front of the elements.
struct BlockHeader {
	uint64_t refcount;
	uint64_t capacity;
	uint64_t size;
};

template <typename T>
BlockHeader header_of(const T *p_elems) {
	BlockHeader h;
	memcpy(&h, reinterpret_cast<const uint8_t *>(p_elems) - 24, sizeof(h));
	return h;
}

template <typename T>
std::atomic<uint64_t> &refcount_of(const T *p_elems) {
	return *reinterpret_cast<std::atomic<uint64_t> *>(const_cast<uint8_t *>(reinterpret_cast<const uint8_t *>(p_elems) - 24));
}

using Reports = std::vector<std::pair<std::string, std::string>>;

// (function, error text) of the reports made by the given source file.
Reports reports_from(const ErrorCapture &p_cap, const char *p_source) {
	Reports out;
	for (const ErrorCapture::Report &r : p_cap.reports()) {
		if (r.file.find(p_source) != std::string::npos) {
			out.emplace_back(r.function, r.error);
		}
	}
	return out;
}

template <typename T>
std::vector<T> contents(const Vector<T> &p_vec) {
	return std::vector<T>(p_vec.ptr(), p_vec.ptr() + p_vec.size());
}

// Counts live instances and records destruction order.
struct Tracked {
	static inline int live = 0;
	static inline std::vector<int> destroyed;

	int id = -1;

	Tracked() { live++; }
	Tracked(int p_id) :
			id(p_id) { live++; }
	Tracked(const Tracked &p_other) :
			id(p_other.id) { live++; }
	Tracked &operator=(const Tracked &p_other) = default;
	~Tracked() {
		live--;
		destroyed.push_back(id);
	}
};

constexpr int64_t IMPOSSIBLE_SIZE = std::numeric_limits<int64_t>::max() / 2;

const char *const NULL_MEM_NEW = "Parameter \"mem_new\" is null.";

// While alive, the process may map at most p_headroom more bytes: one large
// block cannot be had, while the small allocations of the error printer still
// succeed. The previous soft limit is restored afterwards.
class AddressSpaceLimit {
	rlimit _saved = {};
	bool _active = false;

public:
	explicit AddressSpaceLimit(size_t p_headroom) {
		if (getrlimit(RLIMIT_AS, &_saved) != 0) {
			return;
		}
		unsigned long long pages = 0;
		FILE *statm = fopen("/proc/self/statm", "r");
		if (statm == nullptr) {
			return;
		}
		const bool read = fscanf(statm, "%llu", &pages) == 1;
		fclose(statm);
		if (!read) {
			return;
		}
		rlimit limit = _saved;
		limit.rlim_cur = (rlim_t)(pages * (unsigned long long)sysconf(_SC_PAGESIZE) + p_headroom);
		_active = limit.rlim_cur <= _saved.rlim_max && setrlimit(RLIMIT_AS, &limit) == 0;
	}
	~AddressSpaceLimit() {
		if (_active) {
			setrlimit(RLIMIT_AS, &_saved);
		}
	}
	bool active() const { return _active; }
};

// A block far larger than the headroom below; reserved, hardly ever touched.
constexpr int64_t LARGE = int64_t(1) << 28;
constexpr size_t HEADROOM = size_t(16) << 20;

// A CowData of LARGE bytes whose block is full (capacity == size), with its
// first and last byte set; p_other shares it when given.
void make_large(CowData<uint8_t> &p_data, CowData<uint8_t> *p_other) {
	ASSERT_EQ(p_data.resize(LARGE), OK);
	ASSERT_EQ(p_data.capacity(), (uint64_t)LARGE);
	p_data.ptrw()[0] = 1;
	p_data.ptrw()[LARGE - 1] = 2;
	if (p_other) {
		*p_other = p_data;
	}
}

} // namespace

TEST(CowDataCapacity, AppendingOneAtATimeGrowsByHalf) {
	Vector<int> v;
	std::vector<uint64_t> capacities;
	for (int i = 0; i < 140; i++) {
		ASSERT_EQ(v.push_back(i), OK);
		if (capacities.empty() || capacities.back() != v.capacity()) {
			capacities.push_back(v.capacity());
		}
	}
	EXPECT_EQ(capacities, (std::vector<uint64_t>{ 2, 3, 5, 8, 12, 18, 27, 41, 62, 93, 140 }));
	// Every reallocation carried the contents along.
	for (int i = 0; i < 140; i++) {
		ASSERT_EQ(v[i], i);
	}
}

TEST(CowDataCapacity, FirstBlockOfEachOperation) {
	struct Case {
		const char *what;
		std::function<void(Vector<int> &)> op;
		uint64_t capacity;
		int64_t size;
	};
	const Case cases[] = {
		{ "resize(10)", [](Vector<int> &v) { v.resize(10); }, 10, 10 },
		{ "resize(1)", [](Vector<int> &v) { v.resize(1); }, 2, 1 },
		{ "resize_initialized(1)", [](Vector<int> &v) { v.resize_initialized(1); }, 2, 1 },
		{ "resize(10) then push_back", [](Vector<int> &v) { v.resize(10); v.push_back(1); }, 15, 11 },
		{ "push_back", [](Vector<int> &v) { v.push_back(1); }, 2, 1 },
		{ "insert(0)", [](Vector<int> &v) { v.insert(0, 1); }, 2, 1 },
		{ "reserve(7)", [](Vector<int> &v) { v.reserve(7); }, 7, 0 },
		{ "reserve(3) then resize(3)", [](Vector<int> &v) { v.reserve(3); v.resize(3); }, 3, 3 },
		{ "reserve(3) then resize(4)", [](Vector<int> &v) { v.reserve(3); v.resize(4); }, 5, 4 },
		{ "list of 3", [](Vector<int> &v) { v = Vector<int>{ 1, 2, 3 }; }, 3, 3 },
		{ "list of 1", [](Vector<int> &v) { v = Vector<int>{ 1 }; }, 1, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Vector<int> v;
		c.op(v);
		ASSERT_NE(v.ptr(), nullptr);
		EXPECT_EQ(v.capacity(), c.capacity);
		EXPECT_EQ(v.size(), c.size);
		BlockHeader h = header_of(v.ptr());
		EXPECT_EQ(h.refcount, 1u);
		EXPECT_EQ(h.capacity, c.capacity);
		EXPECT_EQ(h.size, (uint64_t)c.size);
	}
}

TEST(CowDataCapacity, BlockIsHeaderPlusCapacityBytes) {
	uint64_t before = Memory::get_usage();
	{
		Vector<int64_t> v;
		v.reserve(100);
		EXPECT_EQ(Memory::get_usage() - before, 24u + 100u * 8u);
		v.resize(100);
		EXPECT_EQ(Memory::get_usage() - before, 24u + 100u * 8u);
		v.resize(24); // below a quarter: 36 slots
		EXPECT_EQ(Memory::get_usage() - before, 24u + 36u * 8u);
	}
	EXPECT_EQ(Memory::get_usage(), before);

	// An empty array allocates nothing and is a single pointer.
	Vector<int64_t> empty;
	EXPECT_EQ(empty.ptr(), nullptr);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_EQ(sizeof(CowData<int64_t>), sizeof(void *));
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(CowDataCapacity, ShrinkOnlyBelowAQuarter) {
	struct Case {
		uint64_t capacity;
		int64_t new_size;
		uint64_t expected;
		bool by_remove_at;
	};
	const Case cases[] = {
		{ 100, 25, 100, false },
		{ 100, 24, 36, false },
		{ 8, 1, 2, false },
		{ 7, 1, 7, false },
		{ 8, 1, 2, true },
		{ 7, 1, 7, true },
		{ 100, 24, 36, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.capacity << " -> " << c.new_size << (c.by_remove_at ? " by remove_at" : " by resize"));
		Vector<int> v;
		v.reserve(c.capacity);
		int64_t start = c.by_remove_at ? c.new_size + 1 : (int64_t)c.capacity;
		for (int64_t i = 0; i < start; i++) {
			v.push_back((int)i);
		}
		ASSERT_EQ(v.capacity(), c.capacity);
		if (c.by_remove_at) {
			v.remove_at(0);
		} else {
			ASSERT_EQ(v.resize(c.new_size), OK);
		}
		EXPECT_EQ(v.capacity(), c.expected);
		ASSERT_EQ(v.size(), c.new_size);
		for (int64_t i = 0; i < c.new_size; i++) {
			ASSERT_EQ(v[i], (int)(c.by_remove_at ? i + 1 : i));
		}
	}
}

TEST(CowDataCopyOnWrite, CopiesShareOneBlockUntilWritten) {
	Vector<int> a = { 1, 2, 3 };
	a.reserve(10);
	Vector<int> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(header_of(a.ptr()).refcount, 2u);

	// Reads never copy.
	EXPECT_EQ(b.get(1), 2);
	EXPECT_EQ(b[2], 3);
	EXPECT_EQ(a.ptr(), b.ptr());

	b.set(1, 20);
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 1, 20, 3 }));
	// The private copy keeps the capacity of the block it came from.
	EXPECT_EQ(b.capacity(), 10u);
	EXPECT_EQ(header_of(a.ptr()).refcount, 1u);
	EXPECT_EQ(header_of(b.ptr()).refcount, 1u);

	// A private block is written in place.
	const int *before = b.ptr();
	b.set(0, 10);
	b.write[2] = 30;
	EXPECT_EQ(b.ptr(), before);
	EXPECT_EQ(contents(b), (std::vector<int>{ 10, 20, 30 }));
}

TEST(CowDataCopyOnWrite, EveryWritePathLeavesOtherHoldersAlone) {
	struct Case {
		const char *what;
		std::function<void(Vector<int> &)> write;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ "ptrw", [](Vector<int> &v) { v.ptrw()[0] = 9; }, { 9, 1, 4, 2 } },
		{ "set", [](Vector<int> &v) { v.set(3, 9); }, { 3, 1, 4, 9 } },
		{ "write[]", [](Vector<int> &v) { v.write[1] = 9; }, { 3, 9, 4, 2 } },
		{ "push_back", [](Vector<int> &v) { v.push_back(9); }, { 3, 1, 4, 2, 9 } },
		{ "insert", [](Vector<int> &v) { v.insert(1, 9); }, { 3, 9, 1, 4, 2 } },
		{ "insert at end", [](Vector<int> &v) { v.insert(4, 9); }, { 3, 1, 4, 2, 9 } },
		{ "remove_at", [](Vector<int> &v) { v.remove_at(1); }, { 3, 4, 2 } },
		{ "resize up", [](Vector<int> &v) { v.resize_initialized(6); }, { 3, 1, 4, 2, 0, 0 } },
		{ "resize down", [](Vector<int> &v) { v.resize(2); }, { 3, 1 } },
		{ "reserve beyond", [](Vector<int> &v) { v.reserve(50); }, { 3, 1, 4, 2 } },
		{ "append_array", [](Vector<int> &v) { v.append_array(Vector<int>{ 7, 8 }); }, { 3, 1, 4, 2, 7, 8 } },
		{ "sort", [](Vector<int> &v) { v.sort(); }, { 1, 2, 3, 4 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Vector<int> original = { 3, 1, 4, 2 };
		const int *block = original.ptr();
		Vector<int> writer = original;
		c.write(writer);

		EXPECT_EQ(original.ptr(), block);
		EXPECT_EQ(contents(original), (std::vector<int>{ 3, 1, 4, 2 }));
		EXPECT_EQ(header_of(original.ptr()).refcount, 1u);
		EXPECT_NE(writer.ptr(), block);
		EXPECT_EQ(header_of(writer.ptr()).refcount, 1u);
		EXPECT_EQ(contents(writer), c.expected);
	}
}

TEST(CowDataCopyOnWrite, OperationsThatDoNotCopy) {
	Vector<int> a = { 1, 2, 3 };
	const int *block = a.ptr();

	Vector<int> b = a;
	EXPECT_EQ(b.resize(3), OK);
	EXPECT_EQ(b.resize_initialized(3), OK);
	EXPECT_EQ(b.reserve(3), OK);
	EXPECT_EQ(b.ptr(), block);
	EXPECT_EQ(header_of(block).refcount, 2u);

	// An empty result only drops the reference.
	EXPECT_EQ(b.resize(0), OK);
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_EQ(header_of(block).refcount, 1u);

	Vector<int> c = a;
	c.remove_at(0);
	c.remove_at(0);
	c.remove_at(0);
	EXPECT_EQ(c.ptr(), nullptr);
	EXPECT_EQ(header_of(block).refcount, 1u);
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
}

TEST(CowDataCopyOnWrite, ShrinkingASharedBlock) {
	Vector<int> a;
	for (int i = 0; i < 100; i++) {
		a.push_back(i);
	}
	ASSERT_EQ(a.capacity(), 140u);
	Vector<int> b = a;
	ASSERT_EQ(b.resize(10), OK);
	EXPECT_NE(b.ptr(), a.ptr());
	EXPECT_EQ(b.capacity(), 15u); // 10 < 140 / 4
	EXPECT_EQ(a.size(), 100);
	for (int i = 0; i < 100; i++) {
		ASSERT_EQ(a[i], i);
	}
	for (int i = 0; i < 10; i++) {
		ASSERT_EQ(b[i], i);
	}
}

TEST(CowDataRef, CopyMoveAndAssignment) {
	CowData<int> a = { 4, 5, 6 };
	{
		CowData<int> b(a);
		CowData<int> c;
		c = a;
		EXPECT_EQ(header_of(a.ptr()).refcount, 3u);
		c = a; // the same block again changes nothing
		EXPECT_EQ(header_of(a.ptr()).refcount, 3u);
		c = CowData<int>();
		EXPECT_EQ(c.ptr(), nullptr);
		EXPECT_EQ(header_of(a.ptr()).refcount, 2u);
	}
	EXPECT_EQ(header_of(a.ptr()).refcount, 1u);

	// Moving hands the block over without touching the count.
	const int *block = a.ptr();
	CowData<int> m(std::move(a));
	EXPECT_EQ(a.ptr(), nullptr);
	EXPECT_EQ(m.ptr(), block);
	EXPECT_EQ(header_of(block).refcount, 1u);

	CowData<int> other = { 1 };
	other = std::move(m);
	EXPECT_EQ(other.ptr(), block);
	EXPECT_EQ(m.ptr(), nullptr);
	EXPECT_EQ(header_of(block).refcount, 1u);

	other.move_from(other);
	EXPECT_EQ(other.ptr(), block);
	EXPECT_EQ(other.get(2), 6);
}

TEST(CowDataRef, TakesNoReferenceToADyingOrSaturatedBlock) {
	CowData<int> a = { 1, 2 };
	std::atomic<uint64_t> &rc = refcount_of(a.ptr());

	for (uint64_t count : { (uint64_t)0, std::numeric_limits<uint64_t>::max() }) {
		SCOPED_TRACE(count);
		rc.store(count);
		CowData<int> b = { 9 };
		b = a;
		EXPECT_EQ(b.ptr(), nullptr);
		EXPECT_EQ(b.size(), 0);
		CowData<int> c(a);
		EXPECT_EQ(c.ptr(), nullptr);
		EXPECT_EQ(rc.load(), count);
	}
	rc.store(1);
}

TEST(CowDataUnref, DestroysElementsInOrderAndBalancesCopies) {
	Tracked::destroyed.clear();
	{
		Vector<Tracked> v;
		for (int i = 0; i < 5; i++) {
			v.push_back(Tracked(i));
		}
		Tracked::destroyed.clear();
		Vector<Tracked> copy = v;
		copy.write[0].id = 100; // copies all five elements
		EXPECT_EQ(Tracked::live, 10);
		EXPECT_EQ(v[0].id, 0);

		copy.resize(2);
		EXPECT_EQ(Tracked::destroyed, (std::vector<int>{ 2, 3, 4 }));
		Tracked::destroyed.clear();
		copy.remove_at(0);
		EXPECT_EQ(Tracked::destroyed, (std::vector<int>{ 100 }));
		copy.insert(0, Tracked(7));
		Tracked::destroyed.clear();
		copy.resize(4);
		EXPECT_EQ(copy[2].id, -1); // new slots are default-constructed
		EXPECT_EQ(Tracked::live, 9);
		Tracked::destroyed.clear();
	}
	// Both blocks released, each in ascending order.
	EXPECT_EQ(Tracked::destroyed, (std::vector<int>{ 7, 1, -1, -1, 0, 1, 2, 3, 4 }));
	EXPECT_EQ(Tracked::live, 0);
}

TEST(CowDataUnref, StringElementsAreReleased) {
	uint64_t before = Memory::get_usage();
	{
		Vector<String> v;
		for (int i = 0; i < 50; i++) {
			v.push_back(String("element ") + String::num_int64(i));
		}
		Vector<String> copy = v;
		copy.write[3] = "changed";
		copy.resize(20);
		copy.remove_at(5);
		copy.insert(2, String("inserted"));
		EXPECT_TRUE(v[3] == "element 3");
		EXPECT_TRUE(copy[3] == "element 2");
		EXPECT_TRUE(copy[4] == "changed");

		// New slots of a String array are empty Strings.
		copy.resize(30);
		for (int i = 20; i < 30; i++) {
			EXPECT_TRUE(copy[i].is_empty());
		}
		EXPECT_GT(Memory::get_usage(), before);
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

namespace {
// An element whose destructor writes into the array that is releasing it.
struct Reentrant {
	CowData<Reentrant> *owner = nullptr;
	~Reentrant() {
		if (owner) {
			CowData<Reentrant> *o = owner;
			owner = nullptr;
			o->push_back(Reentrant());
		}
	}
};
} // namespace

TEST(CowDataUnref, ReportsAWriteDuringDestruction) {
	uint64_t before = Memory::get_usage();
	{
		CowData<Reentrant> cow;
		cow.push_back(Reentrant());
		cow.push_back(Reentrant());
		cow.ptrw()[0].owner = &cow;
		const Reentrant *old_block = cow.ptr();

		ErrorCapture cap;
		cow._unref();
		ASSERT_EQ(cap.reports().size(), 1u);
		const ErrorCapture::Report &r = cap.reports()[0];
		EXPECT_EQ(r.function, "_unref");
		EXPECT_NE(r.file.find("core/templates/cowdata"), std::string::npos);
		EXPECT_EQ(r.error, "Condition \"_ptr != nullptr\" is true.");
		EXPECT_EQ(r.message, "Internal bug, please report: CowData was modified during destruction.");
		// The element stored by the destructor lives in a new block.
		EXPECT_EQ(cow.size(), 1);
		EXPECT_NE(cow.ptr(), old_block);
	}
	// The old block was freed despite the report; the new one with the array.
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(CowDataResize, NegativeSizeIsRefused) {
	Vector<int> v = { 1, 2, 3 };
	const int *block = v.ptr();
	ErrorCapture cap;
	EXPECT_EQ(v.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.resize_initialized(-5), ERR_INVALID_PARAMETER);
	const std::pair<std::string, std::string> report = { "resize", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER" };
	EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), (Reports{ report, report }));
	EXPECT_EQ(v.ptr(), block);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));

	Vector<int> empty;
	EXPECT_EQ(empty.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(empty.ptr(), nullptr);
}

TEST(CowDataResize, InitializedResizeZeroFillsPlainResizeDoesNot) {
	Vector<uint8_t> v;
	ASSERT_EQ(v.resize(8), OK);
	memset(v.ptrw(), 0xAA, 8);
	ASSERT_EQ(v.resize(3), OK);
	ASSERT_EQ(v.capacity(), 8u); // same block, the old bytes are still there
	ASSERT_EQ(v.resize_initialized(8), OK);
	EXPECT_EQ(contents(v), (std::vector<uint8_t>{ 0xAA, 0xAA, 0xAA, 0, 0, 0, 0, 0 }));

	Vector<uint8_t> plain;
	ASSERT_EQ(plain.resize(8), OK);
	memset(plain.ptrw(), 0xAA, 8);
	ASSERT_EQ(plain.resize(3), OK);
	ASSERT_EQ(plain.resize(8), OK);
	EXPECT_EQ(contents(plain), (std::vector<uint8_t>(8, 0xAA)));
}

TEST(CowDataResize, ToZeroReleasesTheBlock) {
	uint64_t before = Memory::get_usage();
	Vector<int> v = { 1, 2 };
	EXPECT_EQ(v.resize(0), OK);
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_EQ(v.capacity(), 0u);
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_EQ(v.resize(0), OK);
	EXPECT_EQ(v.ptr(), nullptr);
}

TEST(CowDataInsert, PositionsAndRefusals) {
	Vector<int> v = { 1, 2, 3 };
	EXPECT_EQ(v.insert(3, 4), OK); // position equal to the size appends
	EXPECT_EQ(v.insert(0, 0), OK);
	EXPECT_EQ(v.insert(2, 9), OK);
	EXPECT_EQ(contents(v), (std::vector<int>{ 0, 1, 9, 2, 3, 4 }));

	ErrorCapture cap;
	const int *block = v.ptr();
	EXPECT_EQ(v.insert(7, 5), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.insert(-1, 5), ERR_INVALID_PARAMETER);
	Vector<int> empty;
	EXPECT_EQ(empty.insert(1, 5), ERR_INVALID_PARAMETER);
	const Reports expected = {
		{ "insert", "Index p_pos = 7 is out of bounds (new_size = 7)." },
		{ "insert", "Index p_pos = -1 is out of bounds (new_size = 7)." },
		{ "insert", "Index p_pos = 1 is out of bounds (new_size = 1)." },
	};
	EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), expected);
	EXPECT_EQ(v.ptr(), block);
	EXPECT_EQ(contents(v), (std::vector<int>{ 0, 1, 9, 2, 3, 4 }));
	EXPECT_EQ(empty.ptr(), nullptr);
}

TEST(CowDataInsert, SharedBlockGetsGrownPrivateCopy) {
	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a;
	ASSERT_EQ(b.insert(1, 7), OK);
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 1, 7, 2, 3 }));
	EXPECT_EQ(b.capacity(), 5u); // grown by half, as a private block would be
}

TEST(CowDataRemoveAt, OnlyElementAndRefusals) {
	uint64_t before = Memory::get_usage();
	Vector<String> v = { String("only") };
	v.remove_at(0);
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_EQ(v.size(), 0);
	EXPECT_EQ(Memory::get_usage(), before);

	Vector<int> w = { 1, 2, 3 };
	const int *block = w.ptr();
	ErrorCapture cap;
	w.remove_at(3);
	w.remove_at(-1);
	const Reports expected = {
		{ "remove_at", "Index p_index = 3 is out of bounds (prev_size = 3)." },
		{ "remove_at", "Index p_index = -1 is out of bounds (prev_size = 3)." },
	};
	EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), expected);
	EXPECT_EQ(w.ptr(), block);
	EXPECT_EQ(contents(w), (std::vector<int>{ 1, 2, 3 }));

	w.remove_at(1);
	EXPECT_EQ(contents(w), (std::vector<int>{ 1, 3 }));
	w.remove_at(1);
	EXPECT_EQ(contents(w), (std::vector<int>{ 1 }));
}

TEST(CowDataSet, OutOfRangeWritesNothing) {
	Vector<int> v = { 1, 2, 3 };
	Vector<int> shared = v;
	ErrorCapture cap;
	v.set(3, 9);
	v.set(-1, 9);
	const Reports expected = {
		{ "set", "Index p_index = 3 is out of bounds (size() = 3)." },
		{ "set", "Index p_index = -1 is out of bounds (size() = 3)." },
	};
	EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), expected);
	// Nothing written and no copy made.
	EXPECT_EQ(v.ptr(), shared.ptr());
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));
}

TEST(CowDataReserve, GrowsExactlyAndNeverShrinks) {
	Vector<int> v = { 1, 2, 3 };
	EXPECT_EQ(v.reserve(10), OK);
	EXPECT_EQ(v.capacity(), 10u);
	EXPECT_EQ(v.reserve(4), OK);
	EXPECT_EQ(v.capacity(), 10u);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));

	Vector<int> empty;
	EXPECT_EQ(empty.reserve(0), OK);
	EXPECT_EQ(empty.ptr(), nullptr);
	EXPECT_EQ(empty.reserve(5), OK);
	// A reserved block with no elements: the only way to one of size 0.
	ASSERT_NE(empty.ptr(), nullptr);
	EXPECT_EQ(empty.size(), 0);
	BlockHeader h = header_of(empty.ptr());
	EXPECT_EQ(h.capacity, 5u);
	EXPECT_EQ(h.size, 0u);
}

TEST(CowDataReserve, BelowTheSizeWarnsOnlyWhenVerbose) {
	Vector<int> v;
	v.resize_initialized(10);
	const int *block = v.ptr();

	ErrorCapture cap;
	OS *os = OS::get_singleton();
	ASSERT_NE(os, nullptr);
	const bool was_verbose = os->is_stdout_verbose();

	os->set_verbose_stdout(false);
	EXPECT_EQ(v.reserve(5), OK);
	EXPECT_TRUE(cap.reports().empty());

	os->set_verbose_stdout(true);
	EXPECT_EQ(v.reserve(5), OK);
	os->set_verbose_stdout(was_verbose);

	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "reserve");
	EXPECT_EQ(cap.reports()[0].error, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(v.ptr(), block);
	EXPECT_EQ(v.size(), 10);
	EXPECT_EQ(v.capacity(), 10u);
}

TEST(CowDataOutOfMemory, ImpossibleSizesLeaveTheArrayUnchanged) {
	struct Case {
		const char *what;
		std::function<Error(Vector<uint8_t> &)> op;
		bool start_empty;
		bool shared;
		const char *function;
	};
	const Case cases[] = {
		{ "resize of an empty array", [](Vector<uint8_t> &v) { return v.resize(IMPOSSIBLE_SIZE); }, true, false, "_alloc_exact" },
		{ "resize_initialized of an empty array", [](Vector<uint8_t> &v) { return v.resize_initialized(IMPOSSIBLE_SIZE); }, true, false, "_alloc_exact" },
		{ "reserve of an empty array", [](Vector<uint8_t> &v) { return v.reserve(IMPOSSIBLE_SIZE); }, true, false, "_alloc_exact" },
		{ "resize of a private block", [](Vector<uint8_t> &v) { return v.resize(IMPOSSIBLE_SIZE); }, false, false, "_realloc_exact" },
		{ "reserve of a private block", [](Vector<uint8_t> &v) { return v.reserve(IMPOSSIBLE_SIZE); }, false, false, "_realloc_exact" },
		{ "resize of a shared block", [](Vector<uint8_t> &v) { return v.resize(IMPOSSIBLE_SIZE); }, false, true, "_alloc_exact" },
		{ "reserve of a shared block", [](Vector<uint8_t> &v) { return v.reserve(IMPOSSIBLE_SIZE); }, false, true, "_alloc_exact" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Vector<uint8_t> v;
		if (!c.start_empty) {
			v = Vector<uint8_t>{ 1, 2, 3 };
		}
		Vector<uint8_t> other;
		if (c.shared) {
			other = v;
		}
		const uint8_t *block = v.ptr();
		const uint64_t capacity = v.capacity();

		ErrorCapture cap;
		EXPECT_EQ(c.op(v), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), (Reports{ { c.function, NULL_MEM_NEW } }));
		EXPECT_EQ(v.ptr(), block);
		EXPECT_EQ(v.capacity(), capacity);
		if (!c.start_empty) {
			EXPECT_EQ(contents(v), (std::vector<uint8_t>{ 1, 2, 3 }));
			EXPECT_EQ(header_of(block).refcount, c.shared ? 2u : 1u);
		}
	}
}

TEST(CowDataOutOfMemory, ByteCountBeyond64BitsIsRefused) {
	// 24 + n * 16 does not fit in 64 bits: refused before the allocator.
	struct Wide {
		uint64_t a, b;
	};
	Vector<Wide> v;
	ErrorCapture cap;
	EXPECT_EQ(v.resize(IMPOSSIBLE_SIZE), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), (Reports{ { "_alloc_exact", NULL_MEM_NEW } }));
	EXPECT_EQ(v.ptr(), nullptr);

	v.push_back({ 1, 2 });
	cap.clear();
	EXPECT_EQ(v.resize(IMPOSSIBLE_SIZE), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), (Reports{ { "_realloc_exact", NULL_MEM_NEW } }));
	EXPECT_EQ(v.size(), 1);
	EXPECT_EQ(v[0].b, 2u);
}

TEST(CowDataSelfReference, AppendingOrInsertingOwnElement) {
	// The block is full, so the append reallocates while the value lives in it.
	Vector<String> v = { String("first"), String("second"), String("third") };
	ASSERT_EQ(v.capacity(), 3u);
	ASSERT_EQ(v.push_back(v[0]), OK);
	EXPECT_TRUE(v[3] == "first");

	// Insert shifts the elements: the value must be taken before the move.
	Vector<int> n = { 1, 2, 3 };
	n.reserve(10);
	ASSERT_EQ(n.insert(0, n[2]), OK);
	EXPECT_EQ(contents(n), (std::vector<int>{ 3, 1, 2, 3 }));
	ASSERT_EQ(n.insert(2, n[3]), OK);
	EXPECT_EQ(contents(n), (std::vector<int>{ 3, 1, 3, 2, 3 }));

	// Shared: the inserting holder copies its block; the value is still read right.
	Vector<String> shared = v;
	ASSERT_EQ(shared.insert(1, shared[3]), OK);
	ASSERT_EQ(shared.size(), 5);
	EXPECT_TRUE(shared[1] == "first");
	EXPECT_TRUE(shared[4] == "first");
	EXPECT_EQ(v.size(), 4);

	// Moving an own element in takes it out of its slot.
	ASSERT_EQ(v.push_back(std::move(v.write[1])), OK);
	EXPECT_TRUE(v[4] == "second");
	EXPECT_TRUE(v[1].is_empty());
}

TEST(CowDataDeathTest, OutOfRangeGetIsFatal) {
	Vector<int> v = { 1, 2, 3 };
	EXPECT_DEATH((void)v.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\..*at: get \\(.*core/templates/cowdata");
	CowData<int> empty;
	EXPECT_DEATH((void)empty.get(0), "FATAL: Index p_index = 0 is out of bounds \\(size\\(\\) = 0\\)\\.");
}

// Placement construction must construct in place for every element type,
// including char, whose pointer could select an allocating operator new.
TEST(CowDataPlacement, CharElementsAreStoredInPlace) {
	const uint64_t before = Memory::get_usage();
	{
		CowData<char> c;
		ASSERT_EQ(c.push_back('x'), OK);
		ASSERT_EQ(c.insert(0, 'w'), OK);
		ASSERT_EQ(c.size(), 2);
		EXPECT_EQ(c.get(0), 'w');
		EXPECT_EQ(c.get(1), 'x');
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(CowDataOutOfMemory, FailedGrowthOrCopyLeavesTheBlockAlone) {
	struct Case {
		const char *what;
		bool shared;
		std::function<Error(CowData<uint8_t> &)> op;
		const char *function;
	};
	const Case cases[] = {
		{ "push_back to a full private block", false, [](CowData<uint8_t> &c) { return c.push_back(7); }, "_realloc_exact" },
		{ "push_back to a shared block", true, [](CowData<uint8_t> &c) { return c.push_back(7); }, "_alloc_exact" },
		{ "insert into a full private block", false, [](CowData<uint8_t> &c) { return c.insert(1, 7); }, "_realloc_exact" },
		{ "insert into a shared block", true, [](CowData<uint8_t> &c) { return c.insert(1, 7); }, "_alloc_exact" },
		{ "growing resize of a full private block", false, [](CowData<uint8_t> &c) { return c.resize(LARGE + 1); }, "_realloc_exact" },
		{ "shrinking resize of a shared block", true, [](CowData<uint8_t> &c) { return c.resize(LARGE - 1); }, "_alloc_exact" },
		{ "reserve beyond a shared block", true, [](CowData<uint8_t> &c) { return c.reserve(LARGE + 1); }, "_alloc_exact" },
		{ "making a shared block private", true, [](CowData<uint8_t> &c) { return c._copy_on_write(); }, "_alloc_exact" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		CowData<uint8_t> data;
		CowData<uint8_t> other;
		make_large(data, c.shared ? &other : nullptr);
		const uint8_t *block = data.ptr();

		ErrorCapture cap;
		Error err;
		{
			AddressSpaceLimit limit(HEADROOM);
			ASSERT_TRUE(limit.active());
			err = c.op(data);
		}
		EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
		EXPECT_EQ(reports_from(cap, "core/templates/cowdata"), (Reports{ { c.function, NULL_MEM_NEW } }));
		EXPECT_EQ(data.ptr(), block);
		EXPECT_EQ(data.size(), LARGE);
		EXPECT_EQ(data.capacity(), (uint64_t)LARGE);
		EXPECT_EQ(header_of(block).refcount, c.shared ? 2u : 1u);
		EXPECT_EQ(block[0], 1);
		EXPECT_EQ(block[LARGE - 1], 2);
	}
}

TEST(CowDataDeathTest, WritesThatCannotGetTheirMemoryAreFatal) {
	// The printer's own lines come between the two reports.
	const std::string mem_new = DeathReport::line("_alloc_exact", NULL_MEM_NEW) + ".*";
	const std::string cow_failed = "FATAL: Condition \"_copy_on_write()\" is true.";
	CowData<uint8_t> data;
	CowData<uint8_t> other;
	make_large(data, &other);

	EXPECT_DEATH(
			{
				DeathReport report;
				AddressSpaceLimit limit(HEADROOM);
				data.set(0, 9);
			},
			mem_new + DeathReport::line("set", cow_failed));
	EXPECT_DEATH(
			{
				DeathReport report;
				AddressSpaceLimit limit(HEADROOM);
				data.ptrw()[0] = 9;
			},
			mem_new + DeathReport::line("ptrw", cow_failed));
	// Removing from a shared block copies it without the element.
	EXPECT_DEATH(
			{
				DeathReport report;
				AddressSpaceLimit limit(HEADROOM);
				data.remove_at(0);
			},
			mem_new + DeathReport::line("remove_at", "FATAL: Condition \"err\" is true."));
}

TEST(CowDataDeathTest, ShrinkingAPrivateBlockThatCannotBeReallocatedIsFatal) {
#if defined(__SANITIZE_ADDRESS__)
	// Only a reallocation that moves the block can fail when shrinking; the
	// sanitizer's allocator always moves it, the C library's shrinks in place.
	const std::string mem_new = DeathReport::line("_realloc_exact", NULL_MEM_NEW) + ".*";
	const std::string err_failed = "FATAL: Condition \"err\" is true.";
	CowData<uint8_t> data;
	make_large(data, nullptr);

	// Below a quarter of the capacity: reallocated to 1.5 times the new size.
	EXPECT_DEATH(
			{
				DeathReport report;
				AddressSpaceLimit limit(HEADROOM);
				(void)data.resize(LARGE / 4 - 1);
			},
			mem_new + DeathReport::line("resize", err_failed));

	// Exactly a quarter keeps the capacity; removing one then goes below it.
	ASSERT_EQ(data.resize(LARGE / 4), OK);
	ASSERT_EQ(data.capacity(), (uint64_t)LARGE);
	EXPECT_DEATH(
			{
				DeathReport report;
				AddressSpaceLimit limit(HEADROOM);
				data.remove_at(0);
			},
			mem_new + DeathReport::line("remove_at", err_failed));
#else
	GTEST_SKIP() << "a shrinking reallocation cannot be made to fail with this allocator";
#endif
}
