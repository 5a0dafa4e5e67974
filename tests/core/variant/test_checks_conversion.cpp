#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/rid.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

namespace {

// An object that answers "get_rid" with a fixed RID and counts the calls.
class ChecksRidOwner : public Object {
	NRCLASS(ChecksRidOwner, Object);

public:
	static inline int calls = 0;
	RID rid = RID::from_uint64(77);

	RID get_rid() const {
		calls++;
		return rid;
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("get_rid"), &ChecksRidOwner::get_rid);
	}
};

// An object whose "get_rid" gives something that is not an RID.
class ChecksWrongRid : public Object {
	NRCLASS(ChecksWrongRid, Object);

public:
	int64_t get_rid() const { return 77; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("get_rid"), &ChecksWrongRid::get_rid);
	}
};

// One whose "get_rid" needs an argument, so the call without one fails.
class ChecksRidNeedsArgument : public Object {
	NRCLASS(ChecksRidNeedsArgument, Object);

public:
	RID get_rid(int64_t p_id) const { return RID::from_uint64(p_id); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("get_rid", "id"), &ChecksRidNeedsArgument::get_rid);
	}
};

void register_classes() {
	ClassDB::register_class<ChecksRidOwner>();
	ClassDB::register_class<ChecksWrongRid>();
	ClassDB::register_class<ChecksRidNeedsArgument>();
}

} // namespace

TEST(ChecksRidConversion, ObjectsAreAskedThroughGetRid) {
	register_classes();
	ChecksRidOwner *owner = memnew(ChecksRidOwner);
	ChecksWrongRid *wrong = memnew(ChecksWrongRid);
	ChecksRidNeedsArgument *needs_argument = memnew(ChecksRidNeedsArgument);

	ErrorCapture cap;
	ChecksRidOwner::calls = 0;
	EXPECT_EQ(RID(Variant(owner)), RID::from_uint64(77));
	EXPECT_EQ(ChecksRidOwner::calls, 1);
	// A result of another type, or a call that fails, gives the empty RID.
	EXPECT_TRUE(RID(Variant(wrong)).is_null());
	EXPECT_TRUE(RID(Variant(needs_argument)).is_null());
	EXPECT_TRUE(cap.reports().empty());

	memdelete(owner);
	memdelete(wrong);
	memdelete(needs_argument);
}

TEST(ChecksRidConversion, FreedObjectIsNeverCalled) {
	register_classes();
	ChecksRidOwner *owner = memnew(ChecksRidOwner);
	const Variant held(owner);
	memdelete(owner);

	ErrorCapture cap;
	ChecksRidOwner::calls = 0;
	EXPECT_TRUE(RID(held).is_null());
	EXPECT_EQ(ChecksRidOwner::calls, 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "operator RID");
	EXPECT_EQ(cap.reports()[0].message, "Invalid pointer (object was freed).");
}

TEST(ChecksRidConversion, IdBeyondTheObjectTableReportsTwice) {
	register_classes();
	ChecksRidOwner *owner = memnew(ChecksRidOwner);
	Variant held(owner);
	// An id whose slot (its low 24 bits) lies past any table this process
	// grows, with the live object's address still in the Variant.
	Variant::ObjectSlot *slot = VariantInternal::get_inline<Variant::ObjectSlot>(&held);
	const ObjectID real_id = slot->id;
	slot->id = ObjectID((uint64_t(1) << 24) | 0xFFFFFFu);

	ErrorCapture cap;
	ChecksRidOwner::calls = 0;
	EXPECT_TRUE(RID(held).is_null());
	EXPECT_EQ(ChecksRidOwner::calls, 0);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].function, "get_instance");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	EXPECT_EQ(cap.reports()[1].function, "operator RID");
	EXPECT_EQ(cap.reports()[1].error, "Parameter \"ObjectDB::get_instance(_get_obj().id)\" is null.");

	slot->id = real_id;
	memdelete(owner);
}
