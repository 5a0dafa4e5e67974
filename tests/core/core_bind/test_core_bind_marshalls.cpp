#include "core/core_bind/core_bind_marshalls.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

class CoreBindMarshallsTest : public testing::Test {
protected:
	CoreBind::Marshalls *marshalls = nullptr;

	void SetUp() override {
		ClassDB::register_class<CoreBind::Marshalls>();
		marshalls = memnew(CoreBind::Marshalls);
	}
	void TearDown() override {
		memdelete(marshalls);
	}

	Variant call(const char *p_method, const Variant &p_a) {
		Callable::CallError ce;
		const Variant *args[1] = { &p_a };
		Variant ret = marshalls->callp(p_method, args, 1, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
	Variant call(const char *p_method, const Variant &p_a, const Variant &p_b) {
		Callable::CallError ce;
		const Variant *args[2] = { &p_a, &p_b };
		Variant ret = marshalls->callp(p_method, args, 2, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

TEST_F(CoreBindMarshallsTest, SingletonFollowsTheInstance) {
	EXPECT_EQ(CoreBind::Marshalls::get_singleton(), marshalls);
	EXPECT_TRUE(ClassDB::class_exists("Marshalls"));
}

TEST_F(CoreBindMarshallsTest, RawAndUtf8RoundTripAsStandardBase64) {
	Vector<uint8_t> bytes = { 'h', 'e', 'l', 'l', 'o', 0, 0xff };
	const Variant text = call("raw_to_base64", bytes);
	EXPECT_EQ(utf8(text), "aGVsbG8A/w==");
	EXPECT_EQ(Vector<uint8_t>(call("base64_to_raw", text)), bytes);

	String sample;
	sample.append_utf8("Grüße, 世界");
	const Variant encoded = call("utf8_to_base64", sample);
	EXPECT_EQ(utf8(encoded), "R3LDvMOfZSwg5LiW55WM");
	EXPECT_EQ(String(call("base64_to_utf8", encoded)), sample);

	// Line breaks are skipped by the decoder.
	EXPECT_EQ(Vector<uint8_t>(call("base64_to_raw", "aGVs\nbG8A\r\n/w==")), bytes);
}

TEST_F(CoreBindMarshallsTest, EmptyInputs) {
	ErrorCapture capture;
	EXPECT_EQ(utf8(call("utf8_to_base64", String())), "");
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(utf8(call("raw_to_base64", Vector<uint8_t>())), "");
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"ret.is_empty()\" is true. Returning: ret");
	EXPECT_EQ(capture.reports()[0].function, "raw_to_base64");
	capture.clear();

	EXPECT_TRUE(Vector<uint8_t>(call("base64_to_raw", String())).is_empty());
	EXPECT_EQ(utf8(call("base64_to_utf8", String())), "");
	EXPECT_TRUE(capture.reports().empty());

	// Zero decoded bytes are too few for a Variant.
	EXPECT_EQ(call("base64_to_variant", String()).get_type(), Variant::NIL);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().error, "Condition \"err != OK\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports().back().message, "Error when trying to decode Variant.");
	EXPECT_EQ(capture.reports().back().function, "base64_to_variant");
}

TEST_F(CoreBindMarshallsTest, RejectedBase64Texts) {
	struct Case {
		const char *text;
	};
	const Case cases[] = { { "aGVsbG8" }, { "aGV*bG8=" }, { "aGVs bG8A" } };
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(Vector<uint8_t>(call("base64_to_raw", c.text)).is_empty()) << c.text;
		EXPECT_EQ(utf8(call("base64_to_utf8", c.text)), "") << c.text;
		EXPECT_EQ(call("base64_to_variant", c.text).get_type(), Variant::NIL) << c.text;
		ASSERT_EQ(capture.reports().size(), 3u) << c.text;
		EXPECT_EQ(capture.reports()[0].error, "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Vector<uint8_t>()");
		EXPECT_EQ(capture.reports()[1].error, "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: String()");
		EXPECT_EQ(capture.reports()[2].error, "Condition \"CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK\" is true. Returning: Variant()");
	}
}

TEST_F(CoreBindMarshallsTest, Utf8StopsAtTheFirstNul) {
	// "ab\0cd"
	const Variant text = call("raw_to_base64", Vector<uint8_t>({ 'a', 'b', 0, 'c', 'd' }));
	EXPECT_EQ(utf8(call("base64_to_utf8", text)), "ab");
}

TEST_F(CoreBindMarshallsTest, VariantsRoundTrip) {
	Array arr;
	arr.push_back(7);
	arr.push_back("seven");
	const Variant values[] = { Variant(42), Variant("text"), Variant(arr) };
	for (const Variant &v : values) {
		const Variant text = call("variant_to_base64", v);
		EXPECT_FALSE(String(text).is_empty());
		EXPECT_EQ(call("base64_to_variant", text), v);
	}
	// Default full_objects is false: an int encodes as 4 header + 4 value bytes.
	EXPECT_EQ(utf8(call("variant_to_base64", 1)), "AgAAAAEAAAA=");
}

TEST_F(CoreBindMarshallsTest, FullObjectsAreRefusedWithoutAllowObjects) {
	ClassDB::register_class<RefCounted>();
	Ref<RefCounted> object;
	object.instantiate();
	const Variant text = call("variant_to_base64", Variant(object.ptr()), true);
	ASSERT_FALSE(String(text).is_empty());

	ErrorCapture capture;
	EXPECT_EQ(call("base64_to_variant", text).get_type(), Variant::NIL);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().error, "Condition \"err != OK\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports().back().message, "Error when trying to decode Variant.");
}

} // namespace
