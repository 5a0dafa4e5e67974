#include "core/extension/extension_api_dump.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small fixed set of classes whose description the tests know exactly.

class ApiDumpShape : public Object {
	NRCLASS(ApiDumpShape, Object);

public:
	enum Kind {
		KIND_ROUND,
		KIND_SQUARE,
		KIND_MAX,
	};
	enum Edge {
		EDGE_TOP = 1,
		EDGE_LEFT = 2,
	};

	int size = 0;

	void set_size(int p_size) { size = p_size; }
	int get_size() const { return size; }
	double scale(int p_value, float p_factor) const { return p_value * p_factor; }
	double scale_legacy(int p_value) const { return p_value; }
	void reshape(Kind, BitField<Edge>) {}
	static String describe(const String &p_text) { return p_text; }
	int _internal() const { return 0; }

protected:
	static void _bind_methods() {
		const StringName name("ApiDumpShape");
		ClassDB::bind_method(make_method_definition("set_size", "size"), &ApiDumpShape::set_size);
		ClassDB::bind_method(make_method_definition("get_size"), &ApiDumpShape::get_size);
		ClassDB::bind_method(make_method_definition("scale", "value", "factor"), &ApiDumpShape::scale, 2.5f);
		ClassDB::bind_compatibility_method(make_method_definition("scale", "value"), &ApiDumpShape::scale_legacy);
		ClassDB::bind_method(make_method_definition("reshape", "kind", "edges"), &ApiDumpShape::reshape);
		ClassDB::bind_static_method(name, make_method_definition("describe", "text"), &ApiDumpShape::describe);
		ClassDB::bind_method(make_method_definition("_internal"), &ApiDumpShape::_internal);

		MethodInfo draw(Variant::BOOL, "_draw_shape", PropertyInfo(Variant::FLOAT, "zoom"));
		draw.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
		draw.arguments_metadata.push_back(METHOD_ARG_METADATA_REAL_IS_DOUBLE);
		ClassDB::add_virtual_method(name, draw, true, { "zoom" });
		MethodInfo any_result(PropertyInfo(Variant::NIL, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT), "_any_result");
		ClassDB::add_virtual_method(name, any_result);
		ClassDB::add_virtual_method(name, MethodInfo("_core_hook"), true, Vector<String>(), true);

		ClassDB::add_property_group(name, "Geometry", "");
		ClassDB::add_property(name, PropertyInfo(Variant::INT, "size"), "set_size", "get_size");
		ClassDB::add_property(name, PropertyInfo(Variant::INT, "_hidden_size"), "set_size", "get_size");
		ClassDB::add_property(name, PropertyInfo(Variant::INT, "nested/size"), "set_size", "get_size");

		ClassDB::add_signal(name, MethodInfo("resized", PropertyInfo(Variant::INT, "new_size")));
		ClassDB::add_signal(name, MethodInfo("_private_signal"));

		ClassDB::bind_integer_constant(name, StringName(), "LIMIT", 64);
		ClassDB::bind_integer_constant(name, "Kind", "KIND_ROUND", KIND_ROUND);
		ClassDB::bind_integer_constant(name, "Kind", "KIND_SQUARE", KIND_SQUARE);
		ClassDB::bind_integer_constant(name, "Kind", "KIND_MAX", KIND_MAX);
		ClassDB::bind_integer_constant(name, "Edge", "EDGE_TOP", EDGE_TOP, true);
		ClassDB::bind_integer_constant(name, "Edge", "EDGE_LEFT", EDGE_LEFT, true);
	}
};

DECLARE_ENUM_TYPE(ApiDumpShape::Kind)
DECLARE_BITFIELD_TYPE(ApiDumpShape::Edge)

class ApiDumpCounted : public RefCounted {
	NRCLASS(ApiDumpCounted, RefCounted);
};

class ApiDumpHidden : public Object {
	NRCLASS(ApiDumpHidden, Object);
};

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.get_key_list()) {
		keys.push_back(str(key));
	}
	return keys;
}

// The element of p_array whose p_field is p_value; empty when there is none.
Dictionary find(const Array &p_array, const char *p_value, const char *p_field = "name") {
	for (int i = 0; i < p_array.size(); i++) {
		const Dictionary d = p_array[i];
		if (d.has(p_field) && str(d[p_field]) == p_value) {
			return d;
		}
	}
	return Dictionary();
}

void register_fixture() {
	ClassDB::register_class<ApiDumpShape>();
	ClassDB::register_class<ApiDumpCounted>();
	ClassDB::register_internal_class<ApiDumpHidden>();
	ClassDB::register_native_struct("ApiDumpPoint", "float x;float y", 8);
}

} // namespace

TEST(APIDescription, TopLevelHeaderAndLayouts) {
	register_fixture();
	const Dictionary api = NRExtensionAPIDump::generate_extension_api();

	// No singleton is registered, so "singletons" is left out.
	EXPECT_EQ(keys_of(api), (std::vector<std::string>{ "header", "builtin_class_sizes", "builtin_class_member_offsets", "global_constants", "global_enums", "utility_functions", "builtin_classes", "classes", "native_structures" }));

	const Dictionary header = api["header"];
	EXPECT_EQ(keys_of(header), (std::vector<std::string>{ "version_major", "version_minor", "version_patch", "version_status", "version_build", "version_full_name", "precision" }));
	EXPECT_EQ(header["version_major"], Variant(4));
	EXPECT_EQ(header["version_minor"], Variant(7));
	EXPECT_EQ(header["version_patch"], Variant(2));
	EXPECT_EQ(str(header["version_status"]), "stable");
	EXPECT_EQ(str(header["version_build"]), "official");
	EXPECT_EQ(str(header["version_full_name"]), "Nivra Engine v4.7.2.stable.official");
	EXPECT_EQ(str(header["precision"]), "single");

	const Array sizes = api["builtin_class_sizes"];
	ASSERT_EQ(sizes.size(), 4);
	const char *configs[] = { "float_32", "float_64", "double_32", "double_64" };
	const int object_sizes[] = { 4, 8, 4, 8 };
	const int variant_sizes[] = { 24, 24, 40, 40 };
	const int vector3_sizes[] = { 12, 12, 24, 24 };
	for (int c = 0; c < 4; c++) {
		const Dictionary config = sizes[c];
		EXPECT_EQ(str(config["build_configuration"]), configs[c]);
		const Array rows = config["sizes"];
		ASSERT_EQ(rows.size(), 40);
		EXPECT_EQ(keys_of(rows[0]), (std::vector<std::string>{ "name", "size" }));
		EXPECT_EQ(str(rows[0].operator Dictionary()["name"]), "Nil");
		EXPECT_EQ(find(rows, "Object")["size"], Variant(object_sizes[c]));
		EXPECT_EQ(find(rows, "Vector3")["size"], Variant(vector3_sizes[c]));
		EXPECT_EQ(str(rows[39].operator Dictionary()["name"]), "Variant");
		EXPECT_EQ(rows[39].operator Dictionary()["size"], Variant(variant_sizes[c]));
	}

	const Array offsets = api["builtin_class_member_offsets"];
	ASSERT_EQ(offsets.size(), 4);
	for (int c = 0; c < 4; c++) {
		const Dictionary config = offsets[c];
		EXPECT_EQ(str(config["build_configuration"]), configs[c]);
		const Array classes = config["classes"];
		EXPECT_EQ(classes.size(), 16);
		const Array color = find(classes, "Color")["members"];
		ASSERT_EQ(color.size(), 4);
		for (int m = 0; m < 4; m++) {
			const Dictionary member = color[m];
			EXPECT_EQ(keys_of(member), (std::vector<std::string>{ "member", "offset", "meta" }));
			EXPECT_EQ(member["offset"], Variant(m * 4));
			EXPECT_EQ(str(member["meta"]), "float");
		}
		const bool is_double = c >= 2;
		const Dictionary origin = find(find(classes, "Transform3D")["members"], "origin", "member");
		EXPECT_EQ(origin["offset"], Variant(is_double ? 72 : 36));
		EXPECT_EQ(str(origin["meta"]), "Vector3");
		const Dictionary plane_d = find(find(classes, "Plane")["members"], "d", "member");
		EXPECT_EQ(plane_d["offset"], Variant(is_double ? 24 : 12));
		EXPECT_EQ(str(plane_d["meta"]), is_double ? "double" : "float");
	}

	const Array structs = api["native_structures"];
	const Dictionary point = find(structs, "ApiDumpPoint");
	EXPECT_EQ(keys_of(point), (std::vector<std::string>{ "name", "format" }));
	EXPECT_EQ(str(point["format"]), "float x;float y");
}

TEST(APIDescription, UtilityFunctions) {
	const Array functions = NRExtensionAPIDump::generate_extension_api()["utility_functions"];
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	ASSERT_EQ(functions.size(), (int)names.size());
	int i = 0;
	for (const StringName &name : names) {
		EXPECT_EQ(str(functions[i++].operator Dictionary()["name"]), str(name));
	}
	if (!Variant::has_utility_function("max") || !Variant::has_utility_function("clampi")) {
		GTEST_SKIP() << "the math utility functions are not registered";
	}

	// A vararg function names its arguments by position.
	const Dictionary max = find(functions, "max");
	EXPECT_EQ(keys_of(max), (std::vector<std::string>{ "name", "return_type", "category", "is_vararg", "hash", "arguments" }));
	EXPECT_EQ(str(max["return_type"]), "Variant");
	EXPECT_EQ(str(max["category"]), "math");
	EXPECT_EQ(max["is_vararg"], Variant(true));
	EXPECT_EQ(max["hash"], Variant((int64_t)Variant::get_utility_function_hash("max")));
	const Array max_args = max["arguments"];
	ASSERT_EQ(max_args.size(), 2);
	EXPECT_EQ(str(max_args[0].operator Dictionary()["name"]), "arg1");
	EXPECT_EQ(str(max_args[1].operator Dictionary()["name"]), "arg2");

	const Dictionary clampi = find(functions, "clampi");
	EXPECT_EQ(str(clampi["return_type"]), "int");
	EXPECT_EQ(clampi["is_vararg"], Variant(false));
	const Array clampi_args = clampi["arguments"];
	ASSERT_EQ(clampi_args.size(), 3);
	EXPECT_EQ(keys_of(clampi_args[2]), (std::vector<std::string>{ "name", "type" }));
	EXPECT_EQ(str(clampi_args[2].operator Dictionary()["name"]), "max");
	EXPECT_EQ(str(clampi_args[2].operator Dictionary()["type"]), "int");

	ErrorCapture cap;
	EXPECT_EQ(Variant::get_utility_function_hash("no_such_function"), 0u);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"bfi\" is null.");
}

TEST(APIDescription, BuiltinClasses) {
	const Array builtins = NRExtensionAPIDump::generate_extension_api()["builtin_classes"];
	// Every type but Object, in type order.
	ASSERT_EQ(builtins.size(), Variant::VARIANT_MAX - 1);
	for (int i = 0, t = 0; t < Variant::VARIANT_MAX; t++) {
		if (t != Variant::OBJECT) {
			EXPECT_EQ(str(builtins[i++].operator Dictionary()["name"]), str(Variant::get_type_name(Variant::Type(t))));
		}
	}

	const Dictionary string_class = find(builtins, "String");
	EXPECT_EQ(keys_of(string_class), (std::vector<std::string>{ "name", "indexing_return_type", "is_keyed", "operators", "methods", "constructors", "has_destructor" }));
	EXPECT_EQ(str(string_class["indexing_return_type"]), "String");
	EXPECT_EQ(string_class["is_keyed"], Variant(false));
	EXPECT_EQ(string_class["has_destructor"], Variant(true));

	// A method with one default: only its last argument carries it, as text.
	const Dictionary substr = find(string_class["methods"], "substr");
	ASSERT_FALSE(substr.is_empty());
	EXPECT_EQ(keys_of(substr), (std::vector<std::string>{ "name", "return_type", "is_vararg", "is_const", "is_static", "hash", "arguments" }));
	EXPECT_EQ(str(substr["return_type"]), "String");
	EXPECT_EQ(substr["is_const"], Variant(true));
	EXPECT_EQ(substr["is_static"], Variant(false));
	EXPECT_EQ(substr["hash"], Variant((int64_t)Variant::get_builtin_method_hash(Variant::STRING, "substr")));
	const Array substr_args = substr["arguments"];
	ASSERT_EQ(substr_args.size(), 2);
	EXPECT_EQ(keys_of(substr_args[0]), (std::vector<std::string>{ "name", "type" }));
	EXPECT_EQ(keys_of(substr_args[1]), (std::vector<std::string>{ "name", "type", "default_value" }));
	EXPECT_EQ(str(substr_args[1].operator Dictionary()["type"]), "int");
	EXPECT_EQ(str(substr_args[1].operator Dictionary()["default_value"]), "-1");

	// Operators: a Nil right operand reads "Variant"; unary ones have none.
	const Dictionary int_class = find(builtins, "int");
	const Array int_ops = int_class["operators"];
	bool saw_unary = false;
	bool saw_equal_variant = false;
	for (int i = 0; i < int_ops.size(); i++) {
		const Dictionary op = int_ops[i];
		if (str(op["name"]) == "unary-") {
			saw_unary = true;
			EXPECT_EQ(keys_of(op), (std::vector<std::string>{ "name", "return_type" }));
			EXPECT_EQ(str(op["return_type"]), "int");
		}
		if (str(op["name"]) == "==" && str(op["right_type"]) == "Variant") {
			saw_equal_variant = true;
			EXPECT_EQ(str(op["return_type"]), "bool");
		}
		if (str(op["name"]) == "+" && str(op["right_type"]) == "float") {
			EXPECT_EQ(str(op["return_type"]), "float");
		}
	}
	EXPECT_TRUE(saw_unary);
	EXPECT_TRUE(saw_equal_variant);

	// Members and constructors of a value type.
	const Dictionary vector2 = find(builtins, "Vector2");
	const Array members = vector2["members"];
	ASSERT_EQ(members.size(), 2);
	EXPECT_EQ(keys_of(members[0]), (std::vector<std::string>{ "name", "type" }));
	EXPECT_EQ(str(members[1].operator Dictionary()["name"]), "y");
	EXPECT_EQ(str(members[1].operator Dictionary()["type"]), "float");
	const Array constructors = vector2["constructors"];
	ASSERT_EQ(constructors.size(), Variant::get_constructor_count(Variant::VECTOR2));
	EXPECT_EQ(keys_of(constructors[0]), (std::vector<std::string>{ "index" }));
	EXPECT_EQ(constructors[1].operator Dictionary()["index"], Variant(1));

	const Dictionary nil = builtins[0];
	EXPECT_EQ(nil["has_destructor"], Variant(false));
}

TEST(APIDescription, ClassEntries) {
	register_fixture();
	const Array classes = NRExtensionAPIDump::generate_extension_api()["classes"];

	// Code-point order; classes hidden from scripts are left out.
	for (int i = 1; i < classes.size(); i++) {
		EXPECT_TRUE(String(classes[i - 1].operator Dictionary()["name"]) < String(classes[i].operator Dictionary()["name"]));
	}
	EXPECT_TRUE(find(classes, "ApiDumpHidden").is_empty());

	const Dictionary counted = find(classes, "ApiDumpCounted");
	EXPECT_EQ(keys_of(counted), (std::vector<std::string>{ "name", "is_refcounted", "is_instantiable", "inherits", "api_type" }));
	EXPECT_EQ(counted["is_refcounted"], Variant(true));
	EXPECT_EQ(str(counted["inherits"]), "RefCounted");

	const Dictionary shape = find(classes, "ApiDumpShape");
	EXPECT_EQ(keys_of(shape), (std::vector<std::string>{ "name", "is_refcounted", "is_instantiable", "inherits", "api_type", "constants", "enums", "methods", "signals", "properties" }));
	EXPECT_EQ(shape["is_refcounted"], Variant(false));
	EXPECT_EQ(shape["is_instantiable"], Variant(true));
	EXPECT_EQ(str(shape["inherits"]), "Object");
	EXPECT_EQ(str(shape["api_type"]), "core");

	// Constants of an enumeration are listed only with it.
	const Array constants = shape["constants"];
	ASSERT_EQ(constants.size(), 1);
	EXPECT_EQ(keys_of(constants[0]), (std::vector<std::string>{ "name", "value" }));
	EXPECT_EQ(constants[0].operator Dictionary()["value"], Variant(64));

	const Array enums = shape["enums"];
	ASSERT_EQ(enums.size(), 2);
	const Dictionary kind = enums[0];
	EXPECT_EQ(keys_of(kind), (std::vector<std::string>{ "name", "is_bitfield", "values" }));
	EXPECT_EQ(str(kind["name"]), "Kind");
	EXPECT_EQ(kind["is_bitfield"], Variant(false));
	EXPECT_EQ(kind["values"].operator Array().size(), 3);
	EXPECT_EQ(find(kind["values"], "KIND_SQUARE")["value"], Variant(1));
	EXPECT_EQ(enums[1].operator Dictionary()["is_bitfield"], Variant(true));

	// Virtual methods first; "_" names only when virtual; core hooks never.
	const Array methods = shape["methods"];
	std::vector<std::string> method_names;
	for (int i = 0; i < methods.size(); i++) {
		method_names.push_back(str(methods[i].operator Dictionary()["name"]));
	}
	EXPECT_EQ(method_names, (std::vector<std::string>{ "_draw_shape", "_any_result", "set_size", "get_size", "scale", "reshape", "describe" }));

	const Dictionary draw = methods[0];
	EXPECT_EQ(keys_of(draw), (std::vector<std::string>{ "name", "is_const", "is_static", "is_required", "is_vararg", "is_virtual", "hash", "return_value", "arguments" }));
	EXPECT_EQ(draw["is_const"], Variant(true));
	EXPECT_EQ(draw["is_required"], Variant(true));
	EXPECT_EQ(draw["is_virtual"], Variant(true));
	EXPECT_EQ(str(draw["return_value"].operator Dictionary()["type"]), "bool");
	const Dictionary zoom = draw["arguments"].operator Array()[0];
	EXPECT_EQ(keys_of(zoom), (std::vector<std::string>{ "name", "type", "meta" }));
	EXPECT_EQ(str(zoom["meta"]), "double");
	// A Nil result that stands for any value is "Variant".
	EXPECT_EQ(str(methods[1].operator Dictionary()["return_value"].operator Dictionary()["type"]), "Variant");

	const Dictionary set_size = methods[2];
	EXPECT_EQ(keys_of(set_size), (std::vector<std::string>{ "name", "is_const", "is_vararg", "is_static", "is_virtual", "hash", "arguments" }));
	EXPECT_EQ(set_size["hash"], Variant((int64_t)ClassDB::get_method("ApiDumpShape", "set_size")->get_hash()));

	const Dictionary scale = methods[4];
	EXPECT_EQ(keys_of(scale), (std::vector<std::string>{ "name", "is_const", "is_vararg", "is_static", "is_virtual", "hash", "hash_compatibility", "return_value", "arguments" }));
	EXPECT_EQ(scale["hash_compatibility"].operator Array().size(), 1);
	EXPECT_EQ(keys_of(scale["return_value"]), (std::vector<std::string>{ "type", "meta" }));
	EXPECT_EQ(str(scale["return_value"].operator Dictionary()["meta"]), "double");
	const Array scale_args = scale["arguments"];
	EXPECT_EQ(keys_of(scale_args[0]), (std::vector<std::string>{ "name", "type", "meta" }));
	EXPECT_EQ(str(scale_args[0].operator Dictionary()["meta"]), "int32");
	EXPECT_EQ(keys_of(scale_args[1]), (std::vector<std::string>{ "name", "type", "meta", "default_value" }));
	EXPECT_EQ(str(scale_args[1].operator Dictionary()["default_value"]), "2.5");

	const Array reshape_args = methods[5].operator Dictionary()["arguments"];
	EXPECT_EQ(str(reshape_args[0].operator Dictionary()["type"]), "enum::ApiDumpShape.Kind");
	EXPECT_EQ(str(reshape_args[1].operator Dictionary()["type"]), "bitfield::ApiDumpShape.Edge");
	EXPECT_EQ(methods[6].operator Dictionary()["is_static"], Variant(true));

	const Array signals = shape["signals"];
	ASSERT_EQ(signals.size(), 1);
	EXPECT_EQ(str(signals[0].operator Dictionary()["name"]), "resized");
	EXPECT_EQ(keys_of(signals[0].operator Dictionary()["arguments"].operator Array()[0]), (std::vector<std::string>{ "name", "type" }));

	// Groups, "_" names and names with "/" are left out.
	const Array properties = shape["properties"];
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(keys_of(properties[0]), (std::vector<std::string>{ "type", "name", "setter", "getter" }));
	EXPECT_EQ(str(properties[0].operator Dictionary()["getter"]), "get_size");
}

TEST(APIDescription, TypeTextsAndMetadata) {
	struct Case {
		PropertyInfo info;
		const char *expected;
	};
	const Case cases[] = {
		{ PropertyInfo(Variant::INT, "p", PROPERTY_HINT_INT_IS_POINTER, ""), "void*" },
		{ PropertyInfo(Variant::INT, "p", PROPERTY_HINT_INT_IS_POINTER, "uint8_t"), "uint8_t*" },
		{ PropertyInfo(Variant::ARRAY, "a", PROPERTY_HINT_ARRAY_TYPE, "Node"), "typedarray::Node" },
		{ PropertyInfo(Variant::DICTIONARY, "d", PROPERTY_HINT_DICTIONARY_TYPE, "int;String"), "typeddictionary::int;String" },
		{ PropertyInfo(Variant::INT, "e", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM | PROPERTY_USAGE_CLASS_IS_BITFIELD, "C.E"), "enum::C.E" },
		{ PropertyInfo(Variant::INT, "b", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_BITFIELD, "C.B"), "bitfield::C.B" },
		{ PropertyInfo(Variant::INT, "n", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_ARRAY, "Whatever"), "int" },
		{ PropertyInfo(Variant::OBJECT, "o", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"), "Node" },
		{ PropertyInfo(Variant::OBJECT, "r", PROPERTY_HINT_RESOURCE_TYPE, "Texture"), "Texture" },
		{ PropertyInfo(Variant::VECTOR3, "v"), "Vector3" },
		{ PropertyInfo(Variant::NIL, "x"), "void" },
		{ PropertyInfo(Variant::NIL, "x", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT), "Variant" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(NRExtensionAPIDump::property_type_name(c.info)), c.expected);
		EXPECT_EQ(str(NRExtensionAPIDump::describe_property_type(c.info)), c.expected);
	}
	// Hint text wins for resources even when a class name is given too.
	PropertyInfo resource(Variant::OBJECT, "r");
	resource.hint = PROPERTY_HINT_RESOURCE_TYPE;
	resource.hint_string = "Mesh";
	EXPECT_EQ(str(NRExtensionAPIDump::property_type_name(resource)), "Mesh");
	EXPECT_EQ(str(NRExtensionAPIDump::builtin_type_name(Variant::NIL)), "Variant");
	EXPECT_EQ(str(NRExtensionAPIDump::builtin_type_name(Variant::PACKED_BYTE_ARRAY)), "PackedByteArray");

	MethodInfo mi(Variant::INT, "f", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b"));
	mi.return_value_metadata = METHOD_ARG_METADATA_INT_IS_UINT16;
	mi.arguments_metadata.push_back(METHOD_ARG_METADATA_INT_IS_INT8);
	ErrorCapture cap;
	EXPECT_EQ(mi.get_argument_meta(-1), METHOD_ARG_METADATA_INT_IS_UINT16);
	EXPECT_EQ(mi.get_argument_meta(0), METHOD_ARG_METADATA_INT_IS_INT8);
	EXPECT_EQ(mi.get_argument_meta(1), 0); // Beyond the metadata list.
	EXPECT_EQ(mi.get_argument_meta(2), 0); // The argument count itself is let through.
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(mi.get_argument_meta(-2), 0);
	EXPECT_EQ(mi.get_argument_meta(3), 0);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].function, "get_argument_meta");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_arg < -1 || p_arg > arguments.size()\" is true. Returning: 0");
}

// Files: the dump as written, and validation of stored dumps.
class APIDumpFile : public FileSystemFixture {
protected:
	void SetUp() override {
		FileSystemFixture::SetUp();
		register_fixture();
	}

	// The current description as a file would give it back: a deep copy
	// with every number a float.
	Dictionary stored_api() const {
		return JSON::parse_string(JSON::stringify(NRExtensionAPIDump::generate_extension_api(), "", false));
	}

	String write_api(const Variant &p_api, const char *p_name = "old_api.json") const {
		write_bytes(p_name, str(JSON::stringify(p_api, "\t", false)));
		return path(p_name);
	}

	Dictionary shape_method(const Dictionary &p_api, const char *p_method) const {
		return find(find(p_api["classes"], "ApiDumpShape")["methods"], p_method);
	}
};

TEST_F(APIDumpFile, WritesTabIndentedTextInOrder) {
	const String file = path("extension_api.json");
	ErrorCapture cap;
	NRExtensionAPIDump::generate_extension_json_file(file);
	EXPECT_TRUE(cap.reports().empty());

	const std::string text = read_bytes("extension_api.json");
	ASSERT_GT(text.size(), 2u);
	EXPECT_EQ(text.rfind("{\n\t\"header\": {\n\t\t\"version_major\": 4,\n\t\t\"version_minor\": 7,", 0), 0u);
	EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");
	EXPECT_NE(text.find("{\n\t\t\t\"name\": \"ApiDumpShape\",\n\t\t\t\"is_refcounted\": false,"), std::string::npos);

	// Hashes are unsigned: none is written negative.
	EXPECT_EQ(text.find("\"hash\": -"), std::string::npos);

	// The file reads back as the description itself.
	EXPECT_EQ(JSON::stringify(JSON::parse_string(to_engine(text)), "", false), JSON::stringify(stored_api(), "", false));

	NRExtensionAPIDump::generate_extension_json_file(path("missing/folder/api.json"));
	ASSERT_FALSE(cap.reports().empty());
	EXPECT_EQ(cap.reports().back().function, "generate_extension_json_file");
	EXPECT_EQ(cap.reports().back().error, "Condition \"fa.is_null()\" is true.");
	EXPECT_EQ(cap.reports().back().message, "Cannot open file '" + str(path("missing/folder/api.json")) + "' for writing.");
	EXPECT_FALSE(exists("missing"));
}

TEST_F(APIDumpFile, UnchangedDumpValidates) {
	const String file = path("extension_api.json");
	NRExtensionAPIDump::generate_extension_json_file(file);
	ErrorCapture cap;
	EXPECT_EQ(NRExtensionAPIDump::validate_extension_json_file(file), OK);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(cap.printed_errors().empty());

	// Older minor versions and files without some arrays are checked as far
	// as they go.
	Dictionary api = stored_api();
	api.erase("utility_functions");
	api["header"].operator Dictionary()["version_minor"] = 0;
	// The closing maximum of an enumeration may grow.
	Array kind_values = find(find(api["classes"], "ApiDumpShape")["enums"], "Kind")["values"];
	kind_values[2].operator Dictionary()["value"] = 1;
	EXPECT_EQ(NRExtensionAPIDump::validate_extension_json_file(write_api(api)), OK);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(APIDumpFile, UnreadableOrUnusableFiles) {
	ErrorCapture cap;
	const String missing = path("nothing.json");
	EXPECT_NE(NRExtensionAPIDump::validate_extension_json_file(missing), OK);
	ASSERT_FALSE(cap.reports().empty());
	EXPECT_EQ(cap.reports().back().function, "validate_extension_json_file");
	EXPECT_EQ(cap.reports().back().text(), "Validate extension JSON: Could not open file '" + str(missing) + "'.");

	cap.clear();
	write_bytes("bad.json", "{\n\"header\": {\n}}}");
	EXPECT_EQ(NRExtensionAPIDump::validate_extension_json_file(path("bad.json")), ERR_PARSE_ERROR);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].text(), "Validate extension JSON: Error parsing '" + str(path("bad.json")) + "' at line 2: Expected 'EOF'");

	struct Case {
		const char *text;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "[1]", "Condition \"!header.has(\"version_major\")\" is true. Returning: ERR_INVALID_DATA", "" },
		{ "{}", "Condition \"!header.has(\"version_major\")\" is true. Returning: ERR_INVALID_DATA", "" },
		{ "{\"header\": {\"version_major\": 4}}", "Condition \"!header.has(\"version_minor\")\" is true. Returning: ERR_INVALID_DATA", "" },
		{ "{\"header\": {\"version_major\": 3, \"version_minor\": 5}}", "Condition \"major != 4\" is true. Returning: ERR_INVALID_DATA", "JSON API dump is for a different engine version (3) than this one (4)" },
		{ "{\"header\": {\"version_major\": 4, \"version_minor\": 8}}", "Condition \"minor > 7\" is true. Returning: ERR_INVALID_DATA", "JSON API dump is for a newer version of the engine: 4.8" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		cap.clear();
		write_bytes("header.json", c.text);
		EXPECT_EQ(NRExtensionAPIDump::validate_extension_json_file(path("header.json")), ERR_INVALID_DATA);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "validate_extension_json_file");
		EXPECT_EQ(cap.reports()[0].error, c.error);
		EXPECT_EQ(cap.reports()[0].message, c.message);
		EXPECT_TRUE(cap.printed_errors().empty());
	}
}

TEST_F(APIDumpFile, ReportsEveryIncompatibility) {
	Dictionary api = stored_api();

	// A method the engine no longer has.
	Dictionary gone = shape_method(api, "get_size").duplicate(true);
	gone["name"] = "get_old_size";
	Array methods = find(api["classes"], "ApiDumpShape")["methods"];
	methods.push_back(gone);

	// An argument whose type changed, one whose name changed, and a
	// default value that was added since.
	Array set_size_args = shape_method(api, "set_size")["arguments"];
	set_size_args[0].operator Dictionary()["type"] = "float";
	set_size_args[0].operator Dictionary()["name"] = "old_name";
	// The hash of a signature that no compatibility form keeps.
	shape_method(api, "get_size")["hash"] = 0x12AB;
	// An older signature that a compatibility form still serves.
	Dictionary scale = shape_method(api, "scale");
	scale["hash"] = scale["hash_compatibility"].operator Array()[0];
	scale["arguments"].operator Array().remove_at(1);
	// A return value the old method did not have.
	Dictionary describe = shape_method(api, "describe");
	describe.erase("return_value");
	// A virtual method stored without a hash by an older writer.
	shape_method(api, "_draw_shape").erase("hash");

	// Enumeration values: a renamed one, and a closing maximum that shrank.
	Array kind_values = find(find(api["classes"], "ApiDumpShape")["enums"], "Kind")["values"];
	kind_values[0].operator Dictionary()["name"] = "KIND_CIRCLE";
	kind_values[2].operator Dictionary()["value"] = 5;

	// A class the engine no longer has, with members in several arrays.
	Dictionary removed_class = find(api["classes"], "ApiDumpShape").duplicate(true);
	removed_class["name"] = "ApiDumpRemoved";
	api["classes"].operator Array().push_back(removed_class);

	// An operator matched by name and right type, and a constructor.
	Array int_ops = find(api["builtin_classes"], "int")["operators"];
	Dictionary fake_op;
	fake_op["name"] = "<>";
	fake_op["right_type"] = "int";
	fake_op["return_type"] = "bool";
	int_ops.push_back(fake_op);
	Array vector2_ctors = find(api["builtin_classes"], "Vector2")["constructors"];
	vector2_ctors[1].operator Dictionary()["arguments"].operator Array()[0].operator Dictionary()["type"] = "Callable";

	// A section the engine does not write.
	Array singletons;
	Dictionary singleton;
	singleton["name"] = "Gone";
	singleton["type"] = "Gone";
	singletons.push_back(singleton);
	api["singletons"] = singletons;

	ErrorCapture cap;
	EXPECT_EQ(NRExtensionAPIDump::validate_extension_json_file(write_api(api)), ERR_INVALID_DATA);

	const std::string get_size_hash = str(String::num_uint64(ClassDB::get_method("ApiDumpShape", "get_size")->get_hash(), 16, true).lpad(8, "0"));
	const std::vector<std::string> expected = {
		"Validate extension JSON: API was removed: builtin_classes/int/operators/<> int",
		"Validate extension JSON: Error: Field 'builtin_classes/Vector2/constructors/1/arguments/0': type changed value in new API, from \"Callable\" to \"" + str(Variant::get_type_name(Variant::get_constructor_argument_type(Variant::VECTOR2, 1, 0))) + "\".",
		"Validate extension JSON: API was removed: classes/ApiDumpRemoved",
		"Validate extension JSON: API was removed: classes/ApiDumpShape/enums/Kind/values/KIND_CIRCLE",
		"Validate extension JSON: Error: Field 'classes/ApiDumpShape/enums/Kind/values/KIND_MAX': value changed value in new API, from 5.0 to 2.",
		"Validate extension JSON: Error: Field 'classes/ApiDumpShape/methods/set_size/arguments/0': type changed value in new API, from \"float\" to \"int\".",
		"Validate extension JSON: Error: Hash changed for 'classes/ApiDumpShape/methods/get_size', from 000012AB to " + get_size_hash + ". This means that the function has changed and no compatibility function was provided.",
		"Validate extension JSON: Error: Field 'classes/ApiDumpShape/methods/scale/arguments': size changed value in new API, from 1 to 2.",
		"Validate extension JSON: JSON file: Field was added in a way that breaks compatibility 'classes/ApiDumpShape/methods/describe': return_value",
		"Validate extension JSON: API was removed: classes/ApiDumpShape/methods/get_old_size",
	};
	EXPECT_EQ(cap.printed_errors(), expected);

	// The engine's own description lacks the array: an error report.
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "compare_dict_array");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!p_new_api.has(p_base_array)\" is true. Returning: false");
	EXPECT_EQ(cap.reports()[0].message, "New API lacks base array: singletons");
}

TEST_F(APIDumpFile, MalformedElements) {
	Dictionary api = stored_api();
	Array constants;
	Dictionary nameless;
	nameless["value"] = 1;
	constants.push_back(nameless);
	Dictionary missing_fields;
	missing_fields["name"] = "GONE_CONSTANT";
	constants.push_back(missing_fields);
	api["global_constants"] = constants;

	// A utility function stored without its category and its hash.
	Array functions = api["utility_functions"];
	if (!functions.is_empty()) {
		Dictionary first = functions[0];
		first.erase("category");
		first.erase("hash");
		Array kept;
		kept.push_back(first);
		api["utility_functions"] = kept;
	}

	ErrorCapture cap;
	EXPECT_EQ(NRExtensionAPIDump::validate_extension_json_file(write_api(api)), ERR_INVALID_DATA);
	std::vector<std::string> expected = {
		"Validate extension JSON: JSON file: element of base array 'global_constants' is missing the field: 'name'.",
		"Validate extension JSON: API was removed: global_constants/GONE_CONSTANT",
	};
	if (!functions.is_empty()) {
		const std::string name = str(functions[0].operator Dictionary()["name"]);
		expected.push_back("Validate extension JSON: JSON file: Missing field in 'utility_functions/" + name + "': category");
		expected.push_back("Validate extension JSON: JSON file: element of base array 'utility_functions' is missing the field: 'hash'.");
	}
	EXPECT_EQ(cap.printed_errors(), expected);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(APIDescription, GlobalConstantsAndEnums) {
	CoreConstants::register_global_constants();
	const Dictionary api = NRExtensionAPIDump::generate_extension_api();
	CoreConstants::unregister_global_constants();

	// Only the plain constants (the integer limits) stand in "global_constants".
	const Array constants = api["global_constants"];
	ASSERT_EQ(constants.size(), 11);
	const Dictionary uint8_max = constants[0];
	EXPECT_EQ(keys_of(uint8_max), (std::vector<std::string>{ "name", "value", "is_bitfield" }));
	EXPECT_EQ(str(uint8_max["name"]), "UINT8_MAX");
	EXPECT_EQ(uint8_max["value"], Variant(255));
	EXPECT_EQ(uint8_max["is_bitfield"], Variant(false));
	EXPECT_EQ(find(constants, "UINT32_MAX")["value"], Variant((int64_t)4294967295LL));
	EXPECT_EQ(find(constants, "INT64_MIN")["value"], Variant(INT64_MIN));
	EXPECT_TRUE(find(constants, "KEY_A").is_empty());

	const Array enums = api["global_enums"];
	ASSERT_EQ(enums.size(), 22);
	const Dictionary side = enums[0];
	EXPECT_EQ(keys_of(side), (std::vector<std::string>{ "name", "is_bitfield", "values" }));
	EXPECT_EQ(str(side["name"]), "Side");
	EXPECT_EQ(str(enums[21].operator Dictionary()["name"]), "Variant.Operator");

	const Dictionary key = find(enums, "Key");
	EXPECT_EQ(key["is_bitfield"], Variant(false));
	const Array key_values = key["values"];
	ASSERT_EQ(key_values.size(), 193);
	EXPECT_EQ(keys_of(key_values[0]), (std::vector<std::string>{ "name", "value" }));
	EXPECT_EQ(str(key_values[0].operator Dictionary()["name"]), "KEY_NONE");
	EXPECT_EQ(find(key_values, "KEY_A")["value"], Variant(65));

	EXPECT_EQ(find(enums, "KeyModifierMask")["is_bitfield"], Variant(true));
	EXPECT_EQ(find(enums, "PropertyUsageFlags")["values"].operator Array().size(), 32);
	const Array orientation = find(enums, "Orientation")["values"];
	ASSERT_EQ(orientation.size(), 2);
	EXPECT_EQ(str(orientation[0].operator Dictionary()["name"]), "VERTICAL");
}

TEST(APIDescription, Singletons) {
	register_fixture();
	Engine engine;
	ApiDumpShape shape;
	Object tool;
	engine.add_singleton(Engine::SingletonEntry("Shapes", &shape));
	engine.add_singleton(Engine::SingletonEntry("Named", &tool, "NamedClass"));
	Engine::SingletonEntry editor_entry("EditorTool", &tool, "EditorToolClass");
	editor_entry.editor_only = true;
	engine.add_singleton(editor_entry);

	Dictionary api = NRExtensionAPIDump::generate_extension_api();
	EXPECT_EQ(keys_of(api), (std::vector<std::string>{ "header", "builtin_class_sizes", "builtin_class_member_offsets", "global_constants", "global_enums", "utility_functions", "builtin_classes", "classes", "singletons", "native_structures" }));
	Array singletons = api["singletons"];
	ASSERT_EQ(singletons.size(), 2);
	const Dictionary shapes = singletons[0];
	EXPECT_EQ(keys_of(shapes), (std::vector<std::string>{ "name", "type" }));
	EXPECT_EQ(str(shapes["name"]), "Shapes");
	// No registered class name: the class of the object.
	EXPECT_EQ(str(shapes["type"]), "ApiDumpShape");
	EXPECT_EQ(str(singletons[1].operator Dictionary()["type"]), "NamedClass");

	// With the editor hint the editor-only singletons are listed too.
	engine.set_editor_hint(true);
	api = NRExtensionAPIDump::generate_extension_api();
	singletons = api["singletons"];
	ASSERT_EQ(singletons.size(), 3);
	EXPECT_EQ(str(singletons[2].operator Dictionary()["name"]), "EditorTool");
	EXPECT_EQ(str(singletons[2].operator Dictionary()["type"]), "EditorToolClass");
}
