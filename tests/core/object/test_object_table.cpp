#include "core/object/class_db.h"
#include "core/object/object.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

// The class name an object shows an extension library: its own class when
// scripts can see it, else the nearest ancestor they can see.

namespace {

class TableShown : public Object {
	NRCLASS(TableShown, Object);
};

class TableHiddenUnderShown : public TableShown {
	NRCLASS(TableHiddenUnderShown, TableShown);
};

class TableHiddenTwiceUnderShown : public TableHiddenUnderShown {
	NRCLASS(TableHiddenTwiceUnderShown, TableHiddenUnderShown);
};

class TableHiddenUnderObject : public Object {
	NRCLASS(TableHiddenUnderObject, Object);
};

class TableHiddenBelowHidden : public TableHiddenUnderObject {
	NRCLASS(TableHiddenBelowHidden, TableHiddenUnderObject);
};

} // namespace

TEST(ObjectClassNameForLibrary, NearestClassThatScriptsCanSee) {
	ClassDB::register_class<TableShown>();
	ClassDB::register_internal_class<TableHiddenUnderShown>();
	ClassDB::register_internal_class<TableHiddenTwiceUnderShown>();
	ClassDB::register_internal_class<TableHiddenUnderObject>();
	ClassDB::register_internal_class<TableHiddenBelowHidden>();

	TableShown shown;
	TableHiddenUnderShown hidden;
	TableHiddenTwiceUnderShown hidden_twice;
	TableHiddenBelowHidden nothing_shown;

	ErrorCapture cap;
	EXPECT_EQ(shown.class_name_for_library(nullptr), StringName("TableShown"));
	EXPECT_EQ(hidden.class_name_for_library(nullptr), StringName("TableShown"));
	EXPECT_EQ(hidden_twice.class_name_for_library(nullptr), StringName("TableShown"));
	// No class of the chain below Object is visible: Object is the answer,
	// whether or not an earlier test of the process registered it.
	EXPECT_EQ(nothing_shown.class_name_for_library(nullptr), StringName("Object"));
	EXPECT_TRUE(cap.reports().empty());
}
