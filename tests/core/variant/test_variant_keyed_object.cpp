#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/node_path.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

// Keyed access on objects: the key names a property, which is read and
// written through the class's registered accessors; only String and
// StringName keys name anything.

namespace {

class KeyedTarget : public Object {
	NRCLASS(KeyedTarget, Object);

public:
	int64_t speed = 3;
	int64_t sets = 0;

	void set_speed(int64_t p_speed) {
		speed = p_speed;
		sets++;
	}
	int64_t get_speed() const { return speed; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_speed", "speed"), &KeyedTarget::set_speed);
		ClassDB::bind_method(make_method_definition("get_speed"), &KeyedTarget::get_speed);
		ClassDB::add_property(StringName("KeyedTarget"), PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	}
};

class ObjectKeyedAccess : public testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<KeyedTarget>(); }
};

} // namespace

TEST_F(ObjectKeyedAccess, NameKeysReachTheRegisteredAccessors) {
	KeyedTarget *target = memnew(KeyedTarget);

	bool valid = false;
	target->set_by_key("speed", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(target->speed, 5);
	valid = false;
	target->set_by_key(StringName("speed"), 6, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(target->sets, 2);

	valid = false;
	EXPECT_EQ(target->get_by_key("speed", &valid), Variant(6));
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_EQ(target->get_by_key(StringName("speed"), &valid), Variant(6));
	EXPECT_TRUE(valid);

	// A name that no property has.
	valid = true;
	EXPECT_EQ(target->get_by_key("slow", &valid), Variant());
	EXPECT_FALSE(valid);

	// The validity flag is optional.
	target->set_by_key("speed", 7);
	EXPECT_EQ(target->get_by_key("speed"), Variant(7));

	memdelete(target);
}

TEST_F(ObjectKeyedAccess, KeysThatAreNotNamesAreRefused) {
	KeyedTarget *target = memnew(KeyedTarget);
	const Variant keys[] = { Variant(1), Variant(1.5), Variant(NodePath("speed")), Variant(Array()), Variant() };

	for (const Variant &key : keys) {
		SCOPED_TRACE(Variant::get_type_name(key.get_type()).to_utf8().get_data());
		bool valid = true;
		target->set_by_key(key, 9, &valid);
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(target->get_by_key(key, &valid), Variant());
		EXPECT_FALSE(valid);
	}
	EXPECT_EQ(target->sets, 0);
	EXPECT_EQ(target->speed, 3);

	memdelete(target);
}

TEST_F(ObjectKeyedAccess, VariantAccessOnAnObjectGoesThroughTheKeyedEntry) {
	ErrorCapture cap;
	KeyedTarget *target = memnew(KeyedTarget);
	Variant v = target;

	bool valid = false;
	Variant::AccessError error = Variant::ACCESS_OK;
	v.set("speed", 11, &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	EXPECT_EQ(target->speed, 11);
	EXPECT_EQ(v.get("speed", &valid, &error), Variant(11));
	EXPECT_TRUE(valid);

	// An int key names no property; with a validity flag the failure is a
	// keyed one.
	v.set(Variant(0), 12, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_FAILED);
	EXPECT_EQ(v.get(Variant(0), &valid, &error), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_FAILED);
	EXPECT_EQ(target->speed, 11);

	// Testing a key tests whether the property can be read.
	EXPECT_TRUE(v.has_key("speed", valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(v.has_key(StringName("slow"), valid));
	EXPECT_TRUE(valid);

	// The validated forms that extensions fetch behave the same.
	const Variant key = "speed";
	const Variant value = 13;
	Variant::get_member_validated_keyed_setter(Variant::OBJECT)(&v, &key, &value, &valid);
	EXPECT_TRUE(valid);
	Variant out;
	Variant::get_member_validated_keyed_getter(Variant::OBJECT)(&v, &key, &out, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(out, Variant(13));

	memdelete(target);

	// Once the object is gone nothing is found, and the getter answers Nil.
	out = "kept";
	Variant::get_member_validated_keyed_getter(Variant::OBJECT)(&v, &key, &out, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(out, Variant());
	valid = true;
	EXPECT_FALSE(Variant::get_member_validated_keyed_checker(Variant::OBJECT)(&v, &key, &valid));
	EXPECT_FALSE(valid);
	v.set("speed", 1, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_FAILED);
	EXPECT_TRUE(cap.reports().empty());
}
