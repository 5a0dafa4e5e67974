#include "core/object/method_info.h"

#include "core/object/property_info.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

void expect_same_property(const PropertyInfo &p_a, const PropertyInfo &p_b) {
	EXPECT_EQ(p_a.type, p_b.type);
	EXPECT_EQ(utf8(p_a.name), utf8(p_b.name));
	EXPECT_EQ(p_a.class_name, p_b.class_name);
	EXPECT_EQ(p_a.hint, p_b.hint);
	EXPECT_EQ(utf8(p_a.hint_string), utf8(p_b.hint_string));
	EXPECT_EQ(p_a.usage, p_b.usage);
}

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.keys()) {
		keys.push_back(utf8(key.stringify()));
	}
	return keys;
}

} // namespace

TEST(PropertyInfo, ResourceHintTakesTheClassFromTheHintString) {
	const PropertyInfo resource(Variant::OBJECT, "tex", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Ignored");
	EXPECT_EQ(resource.class_name, StringName("Texture2D"));
	const PropertyInfo plain(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "Texture2D", PROPERTY_USAGE_DEFAULT, "Node");
	EXPECT_EQ(plain.class_name, StringName("Node"));

	const PropertyInfo defaults;
	EXPECT_EQ(defaults.type, Variant::NIL);
	EXPECT_EQ(defaults.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(defaults.usage, 6u);
}

TEST(PropertyInfo, DictionaryFormRoundTrips) {
	PropertyInfo pi;
	pi.type = Variant::OBJECT;
	pi.name = "target";
	pi.class_name = "Node3D";
	pi.hint = PROPERTY_HINT_NODE_TYPE;
	pi.hint_string = "Node3D,Camera3D";
	pi.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_NIL_IS_VARIANT;

	const Dictionary d = pi.to_dictionary();
	EXPECT_EQ(keys_of(d), (std::vector<std::string>{ "name", "class_name", "type", "hint", "hint_string", "usage" }));
	EXPECT_EQ(d["name"].get_type(), Variant::STRING);
	EXPECT_EQ(d["class_name"].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(int64_t(d["type"]), int64_t(Variant::OBJECT));
	EXPECT_EQ(int64_t(d["hint"]), int64_t(PROPERTY_HINT_NODE_TYPE));
	EXPECT_EQ(int64_t(d["usage"]), int64_t(0x20002));

	expect_same_property(PropertyInfo::from_dict(d), pi);

	// The resource-hint rule of the constructor does not apply here.
	Dictionary resource;
	resource["hint"] = int(PROPERTY_HINT_RESOURCE_TYPE);
	resource["hint_string"] = "Texture2D";
	resource["class_name"] = StringName("Other");
	EXPECT_EQ(PropertyInfo::from_dict(resource).class_name, StringName("Other"));
}

TEST(PropertyInfo, FromDictKeepsDefaultsForMissingKeysAndConvertsValues) {
	expect_same_property(PropertyInfo::from_dict(Dictionary()), PropertyInfo());

	Dictionary d;
	d["name"] = StringName("from_name"); // Converted by the ordinary conversions.
	d["type"] = 2.0;
	d["unknown"] = 5;
	const PropertyInfo pi = PropertyInfo::from_dict(d);
	EXPECT_EQ(utf8(pi.name), "from_name");
	EXPECT_EQ(pi.type, Variant::INT);
	EXPECT_EQ(pi.usage, 6u);
	EXPECT_TRUE(pi.class_name.is_empty());
}

TEST(PropertyInfo, PropertyListsBecomeDictionaryTypedArrays) {
	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::INT, "a"));
	list.push_back(PropertyInfo(Variant::STRING, "b"));
	const Array from_list = convert_property_list(&list);
	ASSERT_EQ(from_list.size(), 2);
	EXPECT_EQ(from_list.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_TRUE(from_list.get_typed_class_name().is_empty());
	EXPECT_EQ(utf8(String(Dictionary(from_list[1])["name"])), "b");

	const Array empty = convert_property_list(nullptr);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_EQ(empty.get_typed_builtin(), uint32_t(Variant::DICTIONARY));

	const Array from_vector = convert_property_list(Vector<PropertyInfo>{ PropertyInfo(Variant::FLOAT, "f") });
	ASSERT_EQ(from_vector.size(), 1);
	EXPECT_EQ(from_vector.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
}

TEST(MethodInfo, DictionaryFormRoundTripsAllButIdAndMetadata) {
	MethodInfo mi(PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"), "find",
			PropertyInfo(Variant::STRING, "pattern"), PropertyInfo(Variant::BOOL, "recursive"));
	mi.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
	mi.id = 12;
	mi.default_arguments.push_back(true);
	mi.return_value_metadata = 3;
	mi.arguments_metadata.push_back(4);

	const Dictionary d = mi.to_dictionary();
	EXPECT_EQ(keys_of(d), (std::vector<std::string>{ "name", "args", "default_args", "flags", "id", "return" }));
	const Array args = d["args"];
	EXPECT_EQ(args.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	const Array defargs = d["default_args"];
	EXPECT_FALSE(defargs.is_typed());
	EXPECT_EQ(int64_t(d["id"]), 12);

	const MethodInfo back = MethodInfo::from_dict(d);
	EXPECT_EQ(utf8(back.name), "find");
	EXPECT_EQ(back.flags, mi.flags);
	expect_same_property(back.return_value, mi.return_value);
	ASSERT_EQ(back.arguments.size(), 2);
	expect_same_property(back.arguments[0], mi.arguments[0]);
	expect_same_property(back.arguments[1], mi.arguments[1]);
	ASSERT_EQ(back.default_arguments.size(), 1);
	EXPECT_EQ(back.default_arguments[0], Variant(true));
	EXPECT_EQ(back.id, 0) << "the id is written but not read back";
	EXPECT_EQ(back.return_value_metadata, 0);
	EXPECT_EQ(back.arguments_metadata.size(), 0);

	const MethodInfo empty = MethodInfo::from_dict(Dictionary());
	EXPECT_EQ(empty.flags, 1u);
	EXPECT_EQ(empty.arguments.size(), 0);
	EXPECT_TRUE(empty.name.is_empty());
}

TEST(MethodInfo, SignatureHashFollowsTheShapeOnly) {
	const MethodInfo base(Variant::INT, "m", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::OBJECT, "b", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"));
	const uint32_t h = base.signature_hash();

	// The hash is MurmurHash3 over the shape, finished with its final mix.
	uint32_t expected = hash_murmur3_one_32(1, 0x7F07C65);
	expected = hash_murmur3_one_32(2, expected);
	expected = hash_murmur3_one_32(Variant::INT, expected);
	expected = hash_murmur3_one_32(Variant::INT, expected);
	expected = hash_murmur3_one_32(Variant::OBJECT, expected);
	expected = hash_murmur3_one_32(StringName("Node").hash(), expected);
	expected = hash_murmur3_one_32(0, expected);
	expected = hash_murmur3_one_32(0, expected);
	expected = hash_murmur3_one_32(0, expected);
	EXPECT_EQ(h, hash_fmix32(expected));

	MethodInfo renamed = base;
	renamed.name = "other";
	renamed.arguments.write[0].name = "renamed";
	renamed.arguments.write[0].hint = PROPERTY_HINT_RANGE;
	renamed.arguments.write[0].usage = PROPERTY_USAGE_STORAGE;
	renamed.id = 5;
	renamed.return_value_metadata = 4;
	EXPECT_EQ(renamed.signature_hash(), h);

	struct Change {
		const char *what;
		MethodInfo mi;
	};
	Change changes[] = { { "const", base }, { "vararg", base }, { "argument type", base }, { "argument class", base }, { "default", base }, { "no return", base } };
	changes[0].mi.flags |= METHOD_FLAG_CONST;
	changes[1].mi.flags |= METHOD_FLAG_VARARG;
	changes[2].mi.arguments.write[0].type = Variant::FLOAT;
	changes[3].mi.arguments.write[1].class_name = "Node2D";
	changes[4].mi.default_arguments.push_back(Variant());
	changes[5].mi.return_value = PropertyInfo();
	for (const Change &c : changes) {
		EXPECT_NE(c.mi.signature_hash(), h) << c.what;
	}

	// A Nil return that stands for any Variant counts as a return value.
	MethodInfo nil_return("v");
	MethodInfo any_return("v");
	any_return.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	EXPECT_NE(nil_return.signature_hash(), any_return.signature_hash());
	uint32_t any = hash_murmur3_one_32(1, 0x7F07C65);
	any = hash_murmur3_one_32(0, any);
	any = hash_murmur3_one_32(Variant::NIL, any);
	for (int i = 0; i < 3; i++) {
		any = hash_murmur3_one_32(0, any);
	}
	EXPECT_EQ(any_return.signature_hash(), hash_fmix32(any));
}
