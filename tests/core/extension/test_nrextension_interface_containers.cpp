#include "core/io/xml_parser.h"
#include "core/object/worker_thread_pool.h"
#include "core/variant/variant.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

// ---- Strings and string names ----

static String _chr(char32_t p_char) {
	String text;
	text += p_char;
	return text;
}

static const String hello_accented = String(U"h\u00E9llo"); // h, é, l, l, o

TEST(ExtensionInterfaceStrings, ConstructionFromEachEncoding) {
	Uninitialized<String> s;

	interface_function<NRExtensionInterfaceStringNewWithLatin1Chars>("string_new_with_latin1_chars")(s.ptr(), "h\xE9llo");
	EXPECT_EQ(*s, hello_accented);
	s.destroy();
	interface_function<NRExtensionInterfaceStringNewWithLatin1Chars>("string_new_with_latin1_chars")(s.ptr(), nullptr);
	EXPECT_TRUE(s->is_empty());
	s.destroy();

	interface_function<NRExtensionInterfaceStringNewWithUtf8Chars>("string_new_with_utf8_chars")(s.ptr(), "h\xC3\xA9llo");
	EXPECT_EQ(*s, hello_accented);
	s.destroy();

	interface_function<NRExtensionInterfaceStringNewWithUtf16Chars>("string_new_with_utf16_chars")(s.ptr(), u"h\u00E9llo");
	EXPECT_EQ(*s, hello_accented);
	s.destroy();

	interface_function<NRExtensionInterfaceStringNewWithUtf32Chars>("string_new_with_utf32_chars")(s.ptr(), U"h\u00E9llo");
	EXPECT_EQ(*s, hello_accented);
	s.destroy();
	interface_function<NRExtensionInterfaceStringNewWithUtf32Chars>("string_new_with_utf32_chars")(s.ptr(), nullptr);
	EXPECT_TRUE(s->is_empty());
	s.destroy();

	interface_function<NRExtensionInterfaceStringNewWithWideChars>("string_new_with_wide_chars")(s.ptr(), L"h\u00E9llo");
	EXPECT_EQ(*s, hello_accented);
	s.destroy();
}

TEST(ExtensionInterfaceStrings, ConstructionWithLengths) {
	auto latin1 = interface_function<NRExtensionInterfaceStringNewWithLatin1CharsAndLen>("string_new_with_latin1_chars_and_len");
	auto utf8 = interface_function<NRExtensionInterfaceStringNewWithUtf8CharsAndLen>("string_new_with_utf8_chars_and_len");
	auto utf8_2 = interface_function<NRExtensionInterfaceStringNewWithUtf8CharsAndLen2>("string_new_with_utf8_chars_and_len2");
	auto utf16 = interface_function<NRExtensionInterfaceStringNewWithUtf16CharsAndLen>("string_new_with_utf16_chars_and_len");
	auto utf16_2 = interface_function<NRExtensionInterfaceStringNewWithUtf16CharsAndLen2>("string_new_with_utf16_chars_and_len2");
	auto utf32 = interface_function<NRExtensionInterfaceStringNewWithUtf32CharsAndLen>("string_new_with_utf32_chars_and_len");
	auto wide = interface_function<NRExtensionInterfaceStringNewWithWideCharsAndLen>("string_new_with_wide_chars_and_len");
	Uninitialized<String> s;

	struct Latin1Case {
		const char *bytes;
		NRExtensionInt size;
		const char *expected;
	};
	const Latin1Case latin1_cases[] = {
		{ "ab\0cd", 5, "ab" }, // Stops at the NUL within the size.
		{ "abcdef", 3, "abc" },
		{ "abc", -1, "abc" },
		{ nullptr, 4, "" },
	};
	for (const Latin1Case &c : latin1_cases) {
		latin1(s.ptr(), c.bytes, c.size);
		EXPECT_EQ(*s, c.expected);
		s.destroy();
	}

	utf8(s.ptr(), "h\xC3\xA9llo world", 6);
	EXPECT_EQ(*s, hello_accented);
	s.destroy();
	EXPECT_EQ(utf8_2(s.ptr(), "h\xC3\xA9llo", -1), OK);
	EXPECT_EQ(*s, hello_accented);
	s.destroy();
	{
		ErrorCapture capture;
		EXPECT_EQ(utf8_2(s.ptr(), "a\xFF", 2), ERR_INVALID_DATA); // The parse's error comes back.
		EXPECT_FALSE(capture.printed_errors().empty());
		s.destroy();
	}

	const char16_t units[] = { u'a', u'b', u'c', 0 };
	utf16(s.ptr(), units, 2);
	EXPECT_EQ(*s, "ab");
	s.destroy();
	const char16_t big_endian[] = { 0x6100, 0x6200 }; // "ab" with the bytes swapped.
	EXPECT_EQ(utf16_2(s.ptr(), big_endian, 2, 0), OK);
	EXPECT_EQ(*s, "ab");
	s.destroy();

	const char32_t text32[] = { U'x', U'y', 0, U'z' };
	utf32(s.ptr(), text32, -1);
	EXPECT_EQ(*s, "xy");
	s.destroy();
	utf32(s.ptr(), text32, 1);
	EXPECT_EQ(*s, "x");
	s.destroy();
	utf32(s.ptr(), text32, 4);
	EXPECT_EQ(*s, "xy"); // The units before the first 0.
	s.destroy();
	wide(s.ptr(), L"wide", 3);
	EXPECT_EQ(*s, "wid");
	s.destroy();
}

TEST(ExtensionInterfaceStrings, ConversionIntoACallerBuffer) {
	auto to_utf8 = interface_function<NRExtensionInterfaceStringToUtf8Chars>("string_to_utf8_chars");
	auto to_latin1 = interface_function<NRExtensionInterfaceStringToLatin1Chars>("string_to_latin1_chars");
	auto to_utf16 = interface_function<NRExtensionInterfaceStringToUtf16Chars>("string_to_utf16_chars");
	auto to_utf32 = interface_function<NRExtensionInterfaceStringToUtf32Chars>("string_to_utf32_chars");
	auto to_wide = interface_function<NRExtensionInterfaceStringToWideChars>("string_to_wide_chars");

	EXPECT_EQ(to_utf8(&hello_accented, nullptr, 0), 6);
	char bytes[8];
	memset(bytes, '#', sizeof(bytes));
	EXPECT_EQ(to_utf8(&hello_accented, bytes, 3), 6);
	EXPECT_EQ(memcmp(bytes, "h\xC3\xA9###", 6), 0); // Nothing past the three bytes, no terminator.
	EXPECT_EQ(to_utf8(&hello_accented, bytes, -1), 6);
	EXPECT_EQ(bytes[3], '#');

	memset(bytes, '#', sizeof(bytes));
	EXPECT_EQ(to_latin1(&hello_accented, bytes, 8), 5);
	EXPECT_EQ(memcmp(bytes, "h\xE9llo#", 6), 0);

	char16_t units[8] = {};
	EXPECT_EQ(to_utf16(&hello_accented, units, 8), 5);
	EXPECT_EQ(units[1], 0xE9);
	const String astral = _chr(0x1F600);
	EXPECT_EQ(to_utf16(&astral, nullptr, 0), 2); // A surrogate pair.

	char32_t chars[8] = {};
	EXPECT_EQ(to_utf32(&hello_accented, chars, 2), 5);
	EXPECT_EQ(chars[1], 0xE9u);
	EXPECT_EQ(chars[2], 0u);
	wchar_t wide_chars[8] = {};
	EXPECT_EQ(to_wide(&hello_accented, wide_chars, 8), 5);
	EXPECT_EQ(wide_chars[4], L'o');
	const String empty;
	EXPECT_EQ(to_utf8(&empty, bytes, 8), 0);
}

TEST(ExtensionInterfaceStrings, CharacterAddressesIncludeTheTerminator) {
	auto index = interface_function<NRExtensionInterfaceStringOperatorIndex>("string_operator_index");
	auto index_const = interface_function<NRExtensionInterfaceStringOperatorIndexConst>("string_operator_index_const");

	String abc = "abc";
	ASSERT_NE(index_const(&abc, 3), nullptr);
	EXPECT_EQ(*index_const(&abc, 3), 0u);
	EXPECT_EQ(index_const(&abc, 4), nullptr);
	EXPECT_EQ(index_const(&abc, -1), nullptr);
	EXPECT_EQ(index(&abc, 4), nullptr);
	const String empty;
	EXPECT_EQ(index_const(&empty, 0), nullptr);

	// The writable form makes the text the String's own first.
	const String shared = abc;
	EXPECT_EQ(index_const(&abc, 0), shared.ptr());
	char32_t *first = index(&abc, 0);
	ASSERT_NE(first, nullptr);
	*first = 'X';
	EXPECT_EQ(abc, "Xbc");
	EXPECT_EQ(shared, "abc");
}

TEST(ExtensionInterfaceStrings, AppendingAndResizing) {
	String s = "a";
	interface_function<NRExtensionInterfaceStringOperatorPlusEqString>("string_operator_plus_eq_string")(&s, &hello_accented);
	interface_function<NRExtensionInterfaceStringOperatorPlusEqChar>("string_operator_plus_eq_char")(&s, 0x1F600);
	interface_function<NRExtensionInterfaceStringOperatorPlusEqCstr>("string_operator_plus_eq_cstr")(&s, "\xE9");
	interface_function<NRExtensionInterfaceStringOperatorPlusEqWcstr>("string_operator_plus_eq_wcstr")(&s, L"w");
	interface_function<NRExtensionInterfaceStringOperatorPlusEqC32str>("string_operator_plus_eq_c32str")(&s, U"\u00FF");
	EXPECT_EQ(s, "a" + hello_accented + _chr(0x1F600) + _chr(0xE9) + "w" + _chr(0xFF));

	auto resize = interface_function<NRExtensionInterfaceStringResize>("string_resize");
	String r = "abc";
	{
		ErrorCapture capture;
		EXPECT_EQ(resize(&r, -1), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(r, "abc");
	}
	EXPECT_EQ(resize(&r, 6), OK);
	r.ptrw()[3] = 'd';
	r.ptrw()[4] = 'e';
	r.ptrw()[5] = 0;
	EXPECT_EQ(r, "abcde");
	EXPECT_EQ(resize(&r, 0), OK);
	EXPECT_TRUE(r.is_empty());
}

TEST(ExtensionInterfaceStrings, StringNamesAreInterned) {
	Uninitialized<StringName> name;
	interface_function<NRExtensionInterfaceStringNameNewWithLatin1Chars>("string_name_new_with_latin1_chars")(name.ptr(), "interface_name", 0);
	EXPECT_EQ(*name, StringName("interface_name"));
	name.destroy();
	// A static name is never released; its storage is simply dropped.
	Uninitialized<StringName> static_name;
	interface_function<NRExtensionInterfaceStringNameNewWithLatin1Chars>("string_name_new_with_latin1_chars")(static_name.ptr(), "interface_static_name", 1);
	EXPECT_EQ(*static_name, StringName("interface_static_name"));
	interface_function<NRExtensionInterfaceStringNameNewWithUtf8Chars>("string_name_new_with_utf8_chars")(name.ptr(), "h\xC3\xA9llo");
	EXPECT_EQ(*name, StringName(hello_accented));
	name.destroy();
	interface_function<NRExtensionInterfaceStringNameNewWithUtf8CharsAndLen>("string_name_new_with_utf8_chars_and_len")(name.ptr(), "h\xC3\xA9llo there", 6);
	EXPECT_EQ(*name, StringName(hello_accented));
	name.destroy();
}

// ---- Packed arrays, Arrays and Dictionaries ----

template <typename T>
static void _expect_packed_access(const char *p_name, const Vector<T> &p_values) {
	auto index = interface_function<T *(*)(NRExtensionTypePtr, NRExtensionInt)>(p_name);
	auto index_const = interface_function<const T *(*)(NRExtensionConstTypePtr, NRExtensionInt)>((std::string(p_name) + "_const").c_str());
	ASSERT_GE(p_values.size(), 2);

	Vector<T> array = p_values;
	const int64_t size = array.size();
	EXPECT_EQ(index_const(&array, -1), nullptr) << p_name;
	EXPECT_EQ(index_const(&array, size), nullptr) << p_name;
	EXPECT_EQ(index(&array, size), nullptr) << p_name;
	ASSERT_NE(index_const(&array, size - 1), nullptr) << p_name;
	EXPECT_TRUE(*index_const(&array, size - 1) == p_values[size - 1]) << p_name;
	EXPECT_EQ((const uint8_t *)index_const(&array, 1) - (const uint8_t *)index_const(&array, 0), (ptrdiff_t)sizeof(T)) << p_name;

	// Writing through the writable address leaves a copy that shared the
	// block unchanged.
	const Vector<T> copy = array;
	EXPECT_EQ(index_const(&array, 0), copy.ptr()) << p_name; // Still shared.
	T *first = index(&array, 0);
	ASSERT_NE(first, nullptr);
	*first = p_values[1];
	EXPECT_TRUE(array[0] == p_values[1]) << p_name;
	EXPECT_TRUE(copy[0] == p_values[0]) << p_name;

	const Vector<T> empty;
	EXPECT_EQ(index_const(&empty, 0), nullptr) << p_name;
	Vector<T> empty_writable;
	EXPECT_EQ(index(&empty_writable, 0), nullptr) << p_name;
}

TEST(ExtensionInterfaceContainers, PackedArrayElementAddresses) {
	_expect_packed_access<uint8_t>("packed_byte_array_operator_index", { 1, 2, 255 });
	_expect_packed_access<int32_t>("packed_int32_array_operator_index", { -1, 7, 9 });
	_expect_packed_access<int64_t>("packed_int64_array_operator_index", { INT64_MIN, 0, 3 });
	_expect_packed_access<float>("packed_float32_array_operator_index", { 0.5f, 1.5f });
	_expect_packed_access<double>("packed_float64_array_operator_index", { 0.1, 0.2 });
	_expect_packed_access<String>("packed_string_array_operator_index", { "a", "bb" });
	_expect_packed_access<Vector2>("packed_vector2_array_operator_index", { Vector2(1, 2), Vector2(3, 4) });
	_expect_packed_access<Vector3>("packed_vector3_array_operator_index", { Vector3(1, 2, 3), Vector3(4, 5, 6) });
	_expect_packed_access<Vector4>("packed_vector4_array_operator_index", { Vector4(1, 2, 3, 4), Vector4() });
	_expect_packed_access<Color>("packed_color_array_operator_index", { Color(1, 0, 0), Color(0, 1, 0) });
}

TEST(ExtensionInterfaceContainers, ArrayElementsAndSharing) {
	auto index = interface_function<NRExtensionInterfaceArrayOperatorIndex>("array_operator_index");
	auto index_const = interface_function<NRExtensionInterfaceArrayOperatorIndexConst>("array_operator_index_const");
	auto array_ref = interface_function<NRExtensionInterfaceArrayRef>("array_ref");
	auto set_typed = interface_function<NRExtensionInterfaceArraySetTyped>("array_set_typed");

	Array array;
	array.push_back(1);
	array.push_back(2);
	EXPECT_EQ(index(&array, 2), nullptr);
	EXPECT_EQ(index(&array, -1), nullptr);
	EXPECT_EQ(index(&array, (NRExtensionInt(1) << 32) + 1), nullptr); // Never wraps into range.
	Variant *second = static_cast<Variant *>(index(&array, 1));
	ASSERT_NE(second, nullptr);
	*second = String("two");
	EXPECT_EQ(array[1], Variant(String("two")));
	EXPECT_EQ(*static_cast<const Variant *>(index_const(&array, 0)), Variant(1));
	EXPECT_EQ(index_const(&array, 2), nullptr);

	Array other;
	array_ref(&other, &array);
	other.push_back(3);
	EXPECT_EQ(array.size(), 3);

	Array typed;
	const StringName no_class;
	const Variant no_script;
	set_typed(&typed, NREXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	EXPECT_TRUE(typed.is_typed());
	EXPECT_EQ(typed.get_typed_builtin(), (uint32_t)Variant::INT);
}

TEST(ExtensionInterfaceContainers, DictionaryValuesAndTyping) {
	auto index = interface_function<NRExtensionInterfaceDictionaryOperatorIndex>("dictionary_operator_index");
	auto index_const = interface_function<NRExtensionInterfaceDictionaryOperatorIndexConst>("dictionary_operator_index_const");
	auto set_typed = interface_function<NRExtensionInterfaceDictionarySetTyped>("dictionary_set_typed");

	Dictionary dictionary;
	const Variant key = String("missing");
	Variant *value = static_cast<Variant *>(index(&dictionary, &key));
	ASSERT_NE(value, nullptr);
	EXPECT_TRUE(dictionary.has(key)); // Inserted as Nil.
	EXPECT_EQ(value->get_type(), Variant::NIL);
	*value = 5;
	EXPECT_EQ(dictionary[key], Variant(5));
	EXPECT_EQ(*static_cast<const Variant *>(index_const(&dictionary, &key)), Variant(5));

	ErrorCapture capture;
	const Variant absent = String("absent");
	const Variant *nil = static_cast<const Variant *>(index_const(&dictionary, &absent));
	ASSERT_NE(nil, nullptr);
	EXPECT_EQ(nil->get_type(), Variant::NIL);
	EXPECT_FALSE(dictionary.has(absent));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Bug: Dictionary::operator[] used when there was no value for the given key \"absent\". Please report.");

	Dictionary typed;
	const StringName no_class;
	const Variant no_script;
	set_typed(&typed, NREXTENSION_VARIANT_TYPE_STRING, &no_class, &no_script, NREXTENSION_VARIANT_TYPE_INT, &no_class, &no_script);
	EXPECT_EQ(typed.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(typed.get_typed_value_builtin(), (uint32_t)Variant::INT);
}

// ---- Worker tasks ----

static void _add_one(void *p_counter) {
	static_cast<std::atomic<int> *>(p_counter)->fetch_add(1);
}

static void _add_element(void *p_sum, uint32_t p_element) {
	static_cast<std::atomic<int> *>(p_sum)->fetch_add((int)p_element + 1);
}

TEST(ExtensionInterfaceContainers, NativeTasksRunOnTheWorkerPool) {
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(2, 0.3f);
	auto add_task = interface_function<NRExtensionInterfaceWorkerThreadPoolAddNativeTask>("worker_thread_pool_add_native_task");
	auto add_group_task = interface_function<NRExtensionInterfaceWorkerThreadPoolAddNativeGroupTask>("worker_thread_pool_add_native_group_task");

	std::atomic<int> counter{ 0 };
	const String description = "extension task";
	const int64_t task = add_task(pool, &_add_one, &counter, 0, &description);
	EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	EXPECT_EQ(counter.load(), 1);

	std::atomic<int> sum{ 0 };
	const int64_t group = add_group_task(pool, &_add_element, &sum, 10, 3, 1, &description);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(sum.load(), 55); // Every element once: 1 + 2 + ... + 10.
	memdelete(pool);
}

// ---- Files ----

using ExtensionInterfaceFiles = FileSystemFixture;

TEST_F(ExtensionInterfaceFiles, BlockWritesAndReadsGoThroughTheFileAccess) {
	const auto store = interface_function<NRExtensionInterfaceFileAccessStoreBuffer>("file_access_store_buffer");
	const auto get = interface_function<NRExtensionInterfaceFileAccessGetBuffer>("file_access_get_buffer");
	const uint8_t bytes[5] = { 1, 2, 0, 254, 255 };
	{
		Ref<FileAccess> file = FileAccess::open(path("user/block.bin"), FileAccess::WRITE);
		ASSERT_TRUE(file.is_valid());
		store(static_cast<Object *>(file.ptr()), bytes, sizeof(bytes));
	}
	EXPECT_EQ(read_bytes("user/block.bin"), std::string("\x01\x02\x00\xfe\xff", 5));

	Ref<FileAccess> file = FileAccess::open(path("user/block.bin"), FileAccess::READ);
	ASSERT_TRUE(file.is_valid());
	uint8_t read[8] = {};
	// Asked for more than the file holds: the count says how much came.
	EXPECT_EQ(get(static_cast<const Object *>(file.ptr()), read, sizeof(read)), 5u);
	EXPECT_EQ(std::memcmp(read, bytes, sizeof(bytes)), 0);
	EXPECT_EQ(get(static_cast<const Object *>(file.ptr()), read, sizeof(read)), 0u);
}

// ---- XML ----

TEST(ExtensionInterfaceXML, OpensTheCallersBytesInPlace) {
	const auto open = interface_function<NRExtensionInterfaceXmlParserOpenBuffer>("xml_parser_open_buffer");
	Ref<XMLParser> parser;
	parser.instantiate();

	// No terminating zero: the parser stays inside the given size.
	const char bytes[] = "<a x='1'>hi</a>";
	uint8_t buffer[sizeof(bytes) - 1];
	std::memcpy(buffer, bytes, sizeof(buffer));
	ASSERT_EQ(open(static_cast<Object *>(parser.ptr()), buffer, sizeof(buffer)), (NRExtensionInt)OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_name(), String("a"));
	EXPECT_EQ(parser->get_named_attribute_value("x"), String("1"));

	// Read in place: a change to the caller's bytes shows in the next node.
	buffer[9] = 'H';
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_data(), String("Hi"));
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);

	ErrorCapture capture;
	EXPECT_EQ(open(static_cast<Object *>(parser.ptr()), buffer, 0), (NRExtensionInt)ERR_INVALID_DATA);
	EXPECT_EQ(open(static_cast<Object *>(parser.ptr()), nullptr, 4), (NRExtensionInt)ERR_INVALID_DATA);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{ "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA", "Parameter \"p_buffer\" is null." }));
}
