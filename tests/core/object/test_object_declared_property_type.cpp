#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using namespace script_test;

namespace {

// Declares properties of value types, containers and an object.
class DeclaredTypes : public Object {
	NRCLASS(DeclaredTypes, Object);

	Vector2 position;
	Transform2D xform;
	Dictionary d;
	Array list;
	Object *target = nullptr;

public:
	void set_position(const Vector2 &p_value) { position = p_value; }
	Vector2 get_position() const { return position; }
	void set_xform(const Transform2D &p_value) { xform = p_value; }
	Transform2D get_xform() const { return xform; }
	void set_d(const Dictionary &p_value) { d = p_value; }
	Dictionary get_d() const { return d; }
	void set_list(const Array &p_value) { list = p_value; }
	Array get_list() const { return list; }
	void set_target(Object *p_value) { target = p_value; }
	Object *get_target() const { return target; }

protected:
	static void _bind_methods() {
		const StringName cls("DeclaredTypes");
		ClassDB::bind_method(make_method_definition("set_position", "value"), &DeclaredTypes::set_position);
		ClassDB::bind_method(make_method_definition("get_position"), &DeclaredTypes::get_position);
		ClassDB::bind_method(make_method_definition("set_xform", "value"), &DeclaredTypes::set_xform);
		ClassDB::bind_method(make_method_definition("get_xform"), &DeclaredTypes::get_xform);
		ClassDB::bind_method(make_method_definition("set_d", "value"), &DeclaredTypes::set_d);
		ClassDB::bind_method(make_method_definition("get_d"), &DeclaredTypes::get_d);
		ClassDB::bind_method(make_method_definition("set_list", "value"), &DeclaredTypes::set_list);
		ClassDB::bind_method(make_method_definition("get_list"), &DeclaredTypes::get_list);
		ClassDB::bind_method(make_method_definition("set_target", "value"), &DeclaredTypes::set_target);
		ClassDB::bind_method(make_method_definition("get_target"), &DeclaredTypes::get_target);
		ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
		ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "xform"), "set_xform", "get_xform");
		ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "d"), "set_d", "get_d");
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "list"), "set_list", "get_list");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "target"), "set_target", "get_target");
	}
};

Vector<StringName> path(std::initializer_list<const char *> p_names) {
	Vector<StringName> names;
	for (const char *name : p_names) {
		names.push_back(StringName(name));
	}
	return names;
}

class DeclaredPropertyType : public testing::Test {
protected:
	MiniLanguage *language = nullptr;
	Ref<MiniScript> script;
	DeclaredTypes *object = nullptr;

	void SetUp() override {
		language = memnew(MiniLanguage);
		script.instantiate();
		script->language = language;
		script->add_property(PropertyInfo(Variant::INT, "health"), 10);
		script->add_property(PropertyInfo(Variant::VECTOR3, "dir"), Vector3());
		// Also declared by the class, with another type: the class wins.
		script->add_property(PropertyInfo(Variant::INT, "position"), 3);
		object = memnew(DeclaredTypes);
		object->set_script(ref_variant(script));
		ASSERT_NE(object->get_script_instance(), nullptr);
	}
	void TearDown() override {
		memdelete(object);
		script.unref();
		memdelete(language);
	}
};

} // namespace

TEST_F(DeclaredPropertyType, ClassThenScriptDeclarations) {
	struct Case {
		const char *name;
		Variant::Type type;
		bool valid;
	};
	const Case cases[] = {
		{ "position", Variant::VECTOR2, true },
		{ "d", Variant::DICTIONARY, true },
		{ "target", Variant::OBJECT, true },
		{ "health", Variant::INT, true },
		{ "dir", Variant::VECTOR3, true },
		// Metadata and the script slot are readable, but not declared.
		{ "script", Variant::NIL, false },
		{ "missing", Variant::NIL, false },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(object->get_declared_property_type(c.name, &valid), c.type) << c.name;
		EXPECT_EQ(valid, c.valid) << c.name;
	}
	// The validity output is optional.
	EXPECT_EQ(object->get_declared_property_type("health"), Variant::INT);

	// Without the script, only the class answers.
	object->set_script(Variant());
	bool valid = true;
	EXPECT_EQ(object->get_declared_property_type("health", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
}

TEST_F(DeclaredPropertyType, IndexedPathsFollowValueMembers) {
	ErrorCapture capture;
	struct Case {
		Vector<StringName> names;
		Variant::Type type;
		bool valid;
	};
	const Case cases[] = {
		{ path({ "position" }), Variant::VECTOR2, true },
		{ path({ "position", "x" }), Variant::FLOAT, true },
		{ path({ "xform", "origin" }), Variant::VECTOR2, true },
		{ path({ "xform", "origin", "y" }), Variant::FLOAT, true },
		{ path({ "dir", "z" }), Variant::FLOAT, true },
		{ path({ "position", "nope" }), Variant::NIL, false },
		{ path({ "position", "x", "y" }), Variant::NIL, false },
		// Members of containers and objects cannot be told from the type.
		{ path({ "d", "k" }), Variant::NIL, false },
		{ path({ "list", "size" }), Variant::NIL, false },
		{ path({ "target", "name" }), Variant::NIL, false },
		{ path({ "missing", "x" }), Variant::NIL, false },
		{ Vector<StringName>(), Variant::NIL, false },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(object->get_declared_property_type_indexed(c.names, &valid), c.type) << c.names.size() << " " << (c.names.is_empty() ? std::string() : text(c.names[c.names.size() - 1]));
		EXPECT_EQ(valid, c.valid) << c.names.size();
	}
	EXPECT_TRUE(capture.reports().empty());
}
