#include "core/variant/variant_destruct.h"

#include "core/os/engine_allocator.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>

namespace {

// Storage for one bare value, as compiled code keeps it outside a Variant.
template <typename T>
struct BareValue {
	alignas(T) unsigned char bytes[sizeof(T)];

	BareValue() { memset(bytes, 0xAB, sizeof(bytes)); }
	T &construct(const T &p_from) { return *new (bytes) T(p_from); }
	T &value() { return *std::launder(reinterpret_cast<T *>(bytes)); }
	void destroy(Variant::Type p_type) {
		PointerDestructorFunction destructor = Variant::get_ptr_destructor(p_type);
		ASSERT_NE(destructor, nullptr);
		destructor(bytes);
	}
	// Whether the handle word was left null.
	bool handle_is_null() const {
		uint64_t word;
		memcpy(&word, bytes, sizeof(word));
		return word == 0;
	}
};

// The reference count of the shared record behind a handle whose only field
// points at it; the name entries and the path records keep their count as
// their first field.
template <typename T>
uint32_t record_refcount(const T &p_handle) {
	static_assert(sizeof(T) == sizeof(void *), "a handle of one pointer");
	const std::atomic<uint32_t> *record;
	memcpy(&record, &p_handle, sizeof(record));
	return record->load();
}

uint32_t name_refcount(const StringName &p_name) {
	return record_refcount(p_name);
}

// The copy-on-write types: a bare copy shares the block, and its release
// must leave exactly one holder (a write then copies nothing), while the
// release of the last holder frees the block.
template <typename T>
void check_copy_on_write_release(Variant::Type p_type, const T &p_sample) {
	SCOPED_TRACE(Variant::get_type_name(p_type).to_utf8().get_data());
	{
		T original = p_sample;
		original.ptrw(); // A block of its own, held once.
		const void *block = original.ptr();
		BareValue<T> bare;
		EXPECT_EQ(bare.construct(original).ptr(), block);
		bare.destroy(p_type);
		EXPECT_TRUE(bare.handle_is_null());
		EXPECT_TRUE(original == p_sample);
		// Only one holder is left, so writing keeps the block.
		EXPECT_EQ(original.ptrw(), block);
	}
	{
		const uint64_t before = Memory::get_usage();
		BareValue<T> bare;
		T &held = bare.construct(p_sample);
		held.ptrw(); // Unshares: the bare value is the block's only holder.
		EXPECT_GT(Memory::get_usage(), before);
		bare.destroy(p_type);
		EXPECT_EQ(Memory::get_usage(), before) << "the last holder frees the block";
	}
	{
		BareValue<T> bare;
		bare.construct(T());
		bare.destroy(p_type);
		EXPECT_TRUE(bare.handle_is_null());
	}
}

// A custom callable that counts its destruction.
class CountingCallable : public CallableCustom {
public:
	int *destroyed = nullptr;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "CountingCallable"; }
	EqualTest get_equal_test() const override { return &_equal; }
	LessTest get_less_test() const override { return &_less; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override { r_call_error.error = Callable::CallError::CALL_OK; }

	explicit CountingCallable(int *p_destroyed) :
			destroyed(p_destroyed) {}
	~CountingCallable() override { (*destroyed)++; }
};

} // namespace

TEST(VariantDestructTable, OnlyTypesWhoseBareValueOwnsMemoryHaveADestructor) {
	const Variant::Type owning[] = {
		Variant::STRING,
		Variant::STRING_NAME,
		Variant::NODE_PATH,
		Variant::CALLABLE,
		Variant::SIGNAL,
		Variant::DICTIONARY,
		Variant::ARRAY,
		Variant::PACKED_BYTE_ARRAY,
		Variant::PACKED_INT32_ARRAY,
		Variant::PACKED_INT64_ARRAY,
		Variant::PACKED_FLOAT32_ARRAY,
		Variant::PACKED_FLOAT64_ARRAY,
		Variant::PACKED_STRING_ARRAY,
		Variant::PACKED_VECTOR2_ARRAY,
		Variant::PACKED_VECTOR3_ARRAY,
		Variant::PACKED_COLOR_ARRAY,
		Variant::PACKED_VECTOR4_ARRAY,
	};
	ErrorCapture cap;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = Variant::Type(t);
		bool expected = false;
		for (Variant::Type o : owning) {
			expected = expected || o == type;
		}
		// The pooled math types and Object own something inside a Variant,
		// but not as bare values.
		EXPECT_EQ(Variant::has_destructor(type), expected) << Variant::get_type_name(type).to_utf8().get_data();
		EXPECT_EQ(Variant::get_ptr_destructor(type) != nullptr, expected) << Variant::get_type_name(type).to_utf8().get_data();
	}
	EXPECT_TRUE(cap.reports().empty());

	// Unregistration keeps the entries.
	Variant::unregister_destructors();
	EXPECT_TRUE(Variant::has_destructor(Variant::STRING));
}

TEST(VariantDestructTable, TypeOutOfRangeIsReportedAndHasNoDestructor) {
	struct Case {
		const char *function;
		bool (*query)();
	};
	const Case cases[] = {
		{ "get_ptr_destructor", [] { return Variant::get_ptr_destructor(Variant::VARIANT_MAX) != nullptr; } },
		{ "has_destructor", [] { return Variant::has_destructor(Variant::VARIANT_MAX); } },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_FALSE(c.query());
		ASSERT_EQ(cap.reports().size(), 1u) << c.function;
		const ErrorCapture::Report &report = cap.reports()[0];
		EXPECT_EQ(report.function, c.function);
		EXPECT_EQ(report.file, "core/variant/variant_destruct.cpp");
		EXPECT_EQ(report.error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
		EXPECT_EQ(report.type, ERR_HANDLER_ERROR);
	}
}

TEST(VariantDestruct, CopyOnWriteValuesDropOneReference) {
	String text = "a text long enough to need a block";
	check_copy_on_write_release<String>(Variant::STRING, text);
	check_copy_on_write_release<PackedByteArray>(Variant::PACKED_BYTE_ARRAY, PackedByteArray({ 1, 2, 3 }));
	check_copy_on_write_release<PackedInt32Array>(Variant::PACKED_INT32_ARRAY, PackedInt32Array({ -1, 2 }));
	check_copy_on_write_release<PackedInt64Array>(Variant::PACKED_INT64_ARRAY, PackedInt64Array({ INT64_MIN }));
	check_copy_on_write_release<PackedFloat32Array>(Variant::PACKED_FLOAT32_ARRAY, PackedFloat32Array({ 0.5f }));
	check_copy_on_write_release<PackedFloat64Array>(Variant::PACKED_FLOAT64_ARRAY, PackedFloat64Array({ 0.25, 8.0 }));
	check_copy_on_write_release<PackedStringArray>(Variant::PACKED_STRING_ARRAY, PackedStringArray({ "first element text", "second element text" }));
	check_copy_on_write_release<PackedVector2Array>(Variant::PACKED_VECTOR2_ARRAY, PackedVector2Array({ Vector2(1, 2) }));
	check_copy_on_write_release<PackedVector3Array>(Variant::PACKED_VECTOR3_ARRAY, PackedVector3Array({ Vector3(1, 2, 3) }));
	check_copy_on_write_release<PackedColorArray>(Variant::PACKED_COLOR_ARRAY, PackedColorArray({ Color(1, 0, 0) }));
	check_copy_on_write_release<PackedVector4Array>(Variant::PACKED_VECTOR4_ARRAY, PackedVector4Array({ Vector4(1, 2, 3, 4) }));
}

TEST(VariantDestruct, NamesAndPathsDropOneReference) {
	const StringName name("bare value destruct probe");
	const uint32_t before = name_refcount(name);
	{
		BareValue<StringName> bare;
		bare.construct(name);
		EXPECT_EQ(name_refcount(name), before + 1);
		bare.destroy(Variant::STRING_NAME);
		EXPECT_EQ(name_refcount(name), before);
	}
	{
		// The name of a bare Signal goes the same way; its object id owns
		// nothing.
		BareValue<Signal> bare;
		bare.construct(Signal(ObjectID(uint64_t(12)), name));
		EXPECT_EQ(name_refcount(name), before + 1);
		bare.destroy(Variant::SIGNAL);
		EXPECT_EQ(name_refcount(name), before);
		EXPECT_EQ(String(name), "bare value destruct probe");
	}
	{
		const NodePath path("root/child:property");
		EXPECT_EQ(record_refcount(path), 1u);
		BareValue<NodePath> bare;
		bare.construct(path);
		EXPECT_EQ(record_refcount(path), 2u);
		bare.destroy(Variant::NODE_PATH);
		EXPECT_EQ(record_refcount(path), 1u);
		EXPECT_EQ(String(path), "root/child:property");
	}
	{
		// Empty names, signals and paths hold no record: nothing to release.
		BareValue<StringName> empty_name;
		empty_name.construct(StringName());
		empty_name.destroy(Variant::STRING_NAME);
		BareValue<Signal> empty_signal;
		empty_signal.construct(Signal());
		empty_signal.destroy(Variant::SIGNAL);
		BareValue<NodePath> empty_path;
		empty_path.construct(NodePath());
		empty_path.destroy(Variant::NODE_PATH);
		EXPECT_TRUE(empty_path.handle_is_null());
	}
	{
		// The last holder of a path frees its record.
		const uint64_t before_usage = Memory::get_usage();
		BareValue<NodePath> bare;
		bare.construct(NodePath("only/holder"));
		EXPECT_GT(Memory::get_usage(), before_usage);
		bare.destroy(Variant::NODE_PATH);
		EXPECT_EQ(Memory::get_usage(), before_usage);
	}
}

TEST(VariantDestruct, ContainersDropOneReference) {
	ErrorCapture cap;
	{
		Array array;
		BareValue<Array> bare;
		bare.construct(array);
		bare.destroy(Variant::ARRAY);
		// Typing is refused while another handle shares the storage.
		array.set_typed(Variant::INT, StringName(), Variant());
		EXPECT_TRUE(array.is_typed());
	}
	{
		Dictionary dictionary;
		BareValue<Dictionary> bare;
		bare.construct(dictionary);
		bare.destroy(Variant::DICTIONARY);
		dictionary.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());
		EXPECT_TRUE(dictionary.is_typed());
	}
	EXPECT_TRUE(cap.reports().empty());
	{
		const uint64_t before = Memory::get_usage();
		BareValue<Array> bare;
		bare.construct(Array({ 1, "an element that owns a text block" }));
		bare.destroy(Variant::ARRAY);
		EXPECT_EQ(Memory::get_usage(), before);
	}
	{
		const uint64_t before = Memory::get_usage();
		BareValue<Dictionary> bare;
		bare.construct([] {
			Dictionary d;
			d[1] = "a value that owns a text block";
			return d;
		}());
		bare.destroy(Variant::DICTIONARY);
		EXPECT_EQ(Memory::get_usage(), before);
	}
}

TEST(VariantDestruct, CallableDropsOneReferenceOnItsCustom) {
	int destroyed = 0;
	{
		Callable callable(memnew(CountingCallable(&destroyed)));
		BareValue<Callable> bare;
		bare.construct(callable);
		bare.destroy(Variant::CALLABLE);
		EXPECT_EQ(destroyed, 0);
	}
	EXPECT_EQ(destroyed, 1);

	destroyed = 0;
	BareValue<Callable> last;
	last.construct(Callable(memnew(CountingCallable(&destroyed))));
	EXPECT_EQ(destroyed, 0);
	last.destroy(Variant::CALLABLE);
	EXPECT_EQ(destroyed, 1);
}
