#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PackedDataContainerTest : public testing::Test {
protected:
	Ref<PackedDataContainer> pdc;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<PackedDataContainer>();
		ClassDB::register_class<PackedDataContainerRef>();
		pdc.instantiate();
	}

	Variant get(const Variant &p_base, const Variant &p_key, bool &r_valid) const {
		return p_base.get(p_key, &r_valid);
	}

	Variant root() const { return Variant(static_cast<const Object *>(pdc.ptr())); }

	std::vector<uint8_t> bytes() const {
		const Vector<uint8_t> data = pdc->_get_data();
		return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
	}

	// Runs the script iteration protocol over a container object.
	std::vector<Variant> iterate(const Variant &p_container) const {
		std::vector<Variant> out;
		Variant iter;
		bool valid = false;
		if (!p_container.iter_init(iter, valid)) {
			return out;
		}
		do {
			out.push_back(p_container.iter_get(iter, valid));
		} while (p_container.iter_next(iter, valid));
		return out;
	}
};

uint32_t word(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	return decode_uint32(p_bytes.data() + p_at);
}

Array arr(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

TEST_F(PackedDataContainerTest, EmptyContainers) {
	ErrorCapture cap;
	ASSERT_EQ(pdc->pack(Array()), OK);
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
	EXPECT_EQ(pdc->size(), 0);
	EXPECT_TRUE(iterate(root()).empty());

	ASSERT_EQ(pdc->pack(Dictionary()), OK);
	EXPECT_EQ(bytes(), (std::vector<uint8_t>{ 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
	EXPECT_EQ(pdc->size(), 0);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(PackedDataContainerTest, PackRefusesOtherTypes) {
	ASSERT_EQ(pdc->pack(arr({ 1 })), OK);
	const std::vector<uint8_t> before = bytes();
	ErrorCapture cap;
	EXPECT_EQ(pdc->pack(42), ERR_INVALID_DATA);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY\" is true. Returning: ERR_INVALID_DATA");
	EXPECT_EQ(cap.reports()[0].message, "PackedDataContainer can pack only Array and Dictionary type.");
	EXPECT_EQ(bytes(), before);
}

TEST_F(PackedDataContainerTest, EqualStringsAreStoredOnce) {
	ASSERT_EQ(pdc->pack(arr({ "same", "same", "same" })), OK);
	const std::vector<uint8_t> b = bytes();
	EXPECT_EQ(word(b, 8), 20u);
	EXPECT_EQ(word(b, 12), 20u);
	EXPECT_EQ(word(b, 16), 20u);
	// One String: header, length, four bytes of text.
	EXPECT_EQ(b.size(), 32u);

	// StringNames are not shared.
	ASSERT_EQ(pdc->pack(arr({ StringName("n"), StringName("n") })), OK);
	const std::vector<uint8_t> names = bytes();
	EXPECT_NE(word(names, 8), word(names, 12));
}

TEST_F(PackedDataContainerTest, ArrayReads) {
	Dictionary nested;
	nested["k"] = Vector2i(3, 4);
	ASSERT_EQ(pdc->pack(arr({ 10, "two", nested, arr({ 1.5 }), RID::from_uint64(9), Color(1, 0, 0) })), OK);
	EXPECT_EQ(pdc->size(), 6);

	ErrorCapture cap;
	bool valid = false;
	EXPECT_TRUE(get(root(), 0, valid) == Variant(10));
	EXPECT_TRUE(valid);
	// A float index is truncated; negative indices do not count from the end.
	EXPECT_TRUE(get(root(), 1.9, valid) == Variant("two"));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(get(root(), 4, valid).get_type() == Variant::NIL);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(get(root(), 5, valid) == Variant(Color(1, 0, 0)));
	get(root(), -1, valid);
	EXPECT_FALSE(valid);
	get(root(), 6, valid);
	EXPECT_FALSE(valid);
	get(root(), "1", valid);
	EXPECT_FALSE(valid);

	// A nested container is a new view each time, on the same bytes.
	const Variant first = get(root(), 2, valid);
	const Variant second = get(root(), 2, valid);
	ASSERT_EQ(first.get_type(), Variant::OBJECT);
	EXPECT_NE(first.get_live_object(), second.get_live_object());
	EXPECT_TRUE(get(first, "k", valid) == Variant(Vector2i(3, 4)));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(get(second, "k", valid) == Variant(Vector2i(3, 4)));
	// A view reports a missing key as invalid, without a fallback.
	get(first, "resource_name", valid);
	EXPECT_FALSE(valid);

	const Variant inner = get(root(), 3, valid);
	EXPECT_EQ(static_cast<PackedDataContainerRef *>(inner.get_live_object())->size(), 1);
	EXPECT_TRUE(get(inner, 0, valid) == Variant(1.5));

	std::vector<Variant> items = iterate(root());
	ASSERT_EQ(items.size(), 6u);
	EXPECT_TRUE(items[1] == Variant("two"));
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(PackedDataContainerTest, DictionaryReadsAndFallback) {
	Dictionary d;
	for (int i = 0; i < 20; i++) {
		d[vformat("key%d", i)] = i * 10;
	}
	d[7] = "seven";
	ASSERT_EQ(pdc->pack(d), OK);
	pdc->set_name("named");

	ErrorCapture cap;
	bool valid = false;
	for (int i = 0; i < 20; i++) {
		EXPECT_TRUE(get(root(), vformat("key%d", i), valid) == Variant(i * 10)) << i;
		EXPECT_TRUE(valid);
	}
	EXPECT_TRUE(get(root(), 7, valid) == Variant("seven"));
	// A key that names a property of the resource falls back to it.
	EXPECT_TRUE(get(root(), "resource_name", valid) == Variant("named"));
	EXPECT_TRUE(valid);
	get(root(), "absent", valid);
	EXPECT_FALSE(valid);

	// Iteration yields the keys in ascending hash order.
	const std::vector<Variant> keys = iterate(root());
	ASSERT_EQ(keys.size(), 21u);
	for (size_t i = 1; i < keys.size(); i++) {
		EXPECT_LE(keys[i - 1].hash(), keys[i].hash());
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(PackedDataContainerTest, EqualHashesAreScannedAsARun) {
	// Two distinct int keys whose Variant hashes are equal.
	HashMap<uint32_t, int64_t> seen;
	int64_t first = -1;
	int64_t second = -1;
	for (int64_t i = 0; i < 2000000 && first < 0; i++) {
		const uint32_t h = Variant(i).hash();
		const int64_t *other = seen.getptr(h);
		if (other) {
			first = *other;
			second = i;
		} else {
			seen.insert(h, i);
		}
	}
	ASSERT_GE(first, 0);
	ASSERT_EQ(Variant(first).hash(), Variant(second).hash());

	Dictionary d;
	d[first] = "first";
	d["other"] = 0;
	d[second] = "second";
	ASSERT_EQ(pdc->pack(d), OK);
	ErrorCapture cap;
	bool valid = false;
	EXPECT_TRUE(get(root(), first, valid) == Variant("first"));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(get(root(), second, valid) == Variant("second"));
	EXPECT_TRUE(valid);

	// Same hash, no entry: absent.
	Dictionary only_first;
	only_first[first] = "first";
	ASSERT_EQ(pdc->pack(only_first), OK);
	get(root(), second, valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(PackedDataContainerTest, BoundsChecks) {
	{
		// Never packed: the bound report, and keyed reads fall back.
		ErrorCapture cap;
		EXPECT_EQ(pdc->size(), 0);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: 0");
		cap.clear();
		bool valid = false;
		pdc->set_name("n");
		EXPECT_TRUE(get(root(), "resource_name", valid) == Variant("n"));
		EXPECT_TRUE(valid);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: Variant()");
	}

	// A table that announces more entries than the data holds is refused.
	Vector<uint8_t> data;
	data.resize(12);
	encode_uint32(0xFFFFFFFE, data.ptrw());
	encode_uint32(1000, data.ptrw() + 4);
	encode_uint32(0, data.ptrw() + 8);
	pdc->_set_data(data);
	ErrorCapture cap;
	EXPECT_EQ(pdc->size(), 0);
	bool valid = true;
	get(root(), 999, valid);
	EXPECT_TRUE(iterate(root()).empty());
	EXPECT_FALSE(cap.reports().empty());

	// An element offset past the end fails to read instead of wrapping.
	data.resize(12);
	encode_uint32(1, data.ptrw() + 4);
	encode_uint32(0xFFFFFFFF, data.ptrw() + 8);
	pdc->_set_data(data);
	cap.clear();
	valid = true;
	EXPECT_EQ(pdc->size(), 1);
	EXPECT_EQ(get(root(), 0, valid).get_type(), Variant::NIL);
	ASSERT_FALSE(cap.reports().empty());
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: Variant()");

	// A value that does not decode.
	encode_uint32(12, data.ptrw() + 8);
	data.resize(16);
	encode_uint32(9999, data.ptrw() + 12);
	pdc->_set_data(data);
	cap.clear();
	EXPECT_EQ(get(root(), 0, valid).get_type(), Variant::NIL);
	bool found_decode_error = false;
	for (const ErrorCapture::Report &r : cap.reports()) {
		found_decode_error |= r.message == "Error when trying to decode Variant.";
	}
	EXPECT_TRUE(found_decode_error);
}

TEST_F(PackedDataContainerTest, RepackIsSeenByOldViewsAndDataRoundTrips) {
	ASSERT_EQ(pdc->pack(arr({ arr({ 1 }) })), OK);
	bool valid = false;
	const Variant view = get(root(), 0, valid);
	ASSERT_EQ(view.get_type(), Variant::OBJECT);
	ASSERT_EQ(pdc->pack(arr({ arr({ 2 }) })), OK);
	EXPECT_TRUE(get(view, 0, valid) == Variant(2));

	// The bytes are the stored state: another container reads them the same.
	Ref<PackedDataContainer> copy;
	copy.instantiate();
	copy->set("__data__", pdc->get("__data__"));
	EXPECT_EQ(copy->_get_data(), pdc->_get_data());
	EXPECT_EQ(copy->size(), 1);

	List<PropertyInfo> properties;
	pdc->get_property_list(&properties);
	bool found = false;
	for (const PropertyInfo &p : properties) {
		if (p.name == StringName("__data__")) {
			found = true;
			EXPECT_EQ(p.type, Variant::PACKED_BYTE_ARRAY);
			EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
	}
	EXPECT_TRUE(found);
}
