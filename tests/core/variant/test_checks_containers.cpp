#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

namespace {

// Registered classes: ChecksCircle derives from ChecksShape, ChecksSound does
// not. Every test registers them itself.
class ChecksShape : public Object {
	NRCLASS(ChecksShape, Object);
};

class ChecksCircle : public ChecksShape {
	NRCLASS(ChecksCircle, ChecksShape);
};

class ChecksSound : public Object {
	NRCLASS(ChecksSound, Object);
};

void register_classes() {
	ClassDB::register_class<ChecksShape>();
	ClassDB::register_class<ChecksCircle>();
	ClassDB::register_class<ChecksSound>();
}

Array typed_objects(const char *p_class_name) {
	Array result;
	result.set_typed(Variant::OBJECT, StringName(p_class_name), Variant());
	return result;
}

ContainerTypeValidate object_record(const char *p_class_name) {
	ContainerTypeValidate record;
	record.type = Variant::OBJECT;
	record.class_name = p_class_name;
	return record;
}

} // namespace

TEST(ChecksTypedContainers, DerivedClassRecordsAreReferencedWithoutChecks) {
	register_classes();
	struct Case {
		const char *target;
		const char *source;
		bool expected;
	};
	const Case cases[] = {
		{ "ChecksShape", "ChecksShape", true },
		{ "ChecksShape", "ChecksCircle", true },
		{ "ChecksCircle", "ChecksShape", false },
		{ "ChecksShape", "ChecksSound", false },
		{ "ChecksShape", "", false },
		{ "", "ChecksSound", true },
		// A class the database does not know is not known to derive.
		{ "ChecksShape", "ChecksUnregistered", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(object_record(c.target).can_reference(object_record(c.source)), c.expected) << c.target << " <- " << c.source;
	}
}

TEST(ChecksTypedContainers, AppendArrayOfADerivedClassSkipsTheElementChecks) {
	register_classes();
	ChecksCircle *live = memnew(ChecksCircle);
	ChecksCircle *freed = memnew(ChecksCircle);

	Array circles = typed_objects("ChecksCircle");
	circles.push_back(live);
	circles.push_back(freed);
	memdelete(freed);

	// The source's element type already guarantees the target's: nothing is
	// looked at, so the stale entry goes along without a report.
	Array shapes = typed_objects("ChecksShape");
	{
		ErrorCapture cap;
		shapes.append_array(circles);
		EXPECT_TRUE(cap.reports().empty());
		EXPECT_EQ(shapes.size(), 2);
	}

	// From an untyped source the same elements are checked one by one, and
	// the freed one stops the whole append.
	Array untyped;
	untyped.append_array(circles);
	Array more_shapes = typed_objects("ChecksShape");
	{
		ErrorCapture cap;
		more_shapes.append_array(untyped);
		EXPECT_EQ(more_shapes.size(), 0);
		ASSERT_EQ(cap.reports().size(), 2u);
		EXPECT_EQ(cap.reports()[0].message, "Attempted to append_array an invalid (previously freed?) object instance into a 'TypedArray'.");
		EXPECT_EQ(cap.reports()[1].error, "Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true.");
	}

	memdelete(live);
}

TEST(ChecksTypedContainers, DuplicateKeepsEntriesWhoseObjectsWereFreed) {
	register_classes();
	ChecksShape *live = memnew(ChecksShape);
	ChecksShape *freed = memnew(ChecksShape);

	Dictionary d;
	d.set_typed(Variant::OBJECT, StringName("ChecksShape"), Variant(), Variant::INT, StringName(), Variant());
	d[live] = 1;
	d[freed] = 2;
	memdelete(freed);

	ErrorCapture cap;
	for (bool deep : { false, true }) {
		const Dictionary copy = d.duplicate(deep);
		EXPECT_EQ(copy.size(), 2) << "deep " << deep;
		EXPECT_TRUE(copy.is_same_typed(d)) << "deep " << deep;
		EXPECT_EQ(copy.get_value_at_index(0), Variant(1)) << "deep " << deep;
		EXPECT_EQ(copy.get_value_at_index(1), Variant(2)) << "deep " << deep;
	}
	EXPECT_TRUE(cap.reports().empty());

	memdelete(live);
}
