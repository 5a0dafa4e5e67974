#include "core/io/missing_resource.h"

#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MissingResourceTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
	}

	// The properties after the placeholder's own category, as name/type/usage.
	static std::vector<std::string> recorded_list(const Ref<MissingResource> &p_res) {
		List<PropertyInfo> list;
		p_res->get_property_list(&list);
		std::vector<std::string> out;
		bool after_category = false;
		for (const PropertyInfo &pi : list) {
			if (pi.usage == PROPERTY_USAGE_CATEGORY && pi.name == "MissingResource") {
				after_category = true;
				continue;
			}
			// The script entry that every object lists after its classes.
			if (after_category && pi.name != "script") {
				out.push_back(std::string(String(pi.name).to_utf8().get_data()) + ":" + Variant::get_type_name(pi.type).to_utf8().get_data() + ":" + std::to_string(pi.usage));
			}
		}
		return out;
	}
};

TEST_F(MissingResourceTest, FreshPlaceholderIsEmpty) {
	Ref<MissingResource> res;
	res.instantiate();
	EXPECT_EQ(res->get_original_class(), String());
	EXPECT_FALSE(res->is_recording_properties());
	EXPECT_EQ(res->get_save_class_name(), String());
	// Only the two bound properties, neither stored nor shown.
	EXPECT_EQ(recorded_list(res), (std::vector<std::string>{ "original_class:String:0", "recording_properties:bool:0" }));
}

TEST_F(MissingResourceTest, RecordingKeepsInsertionOrderAndLatestType) {
	Ref<MissingResource> res;
	res.instantiate();
	res->set_original_class("GoneClass");
	res->set_recording_properties(true);

	bool valid = false;
	res->set("foo", 1, &valid);
	EXPECT_TRUE(valid);
	res->set("bar", String("text"), &valid);
	EXPECT_TRUE(valid);
	res->set("foo", 2.5, &valid);
	EXPECT_TRUE(valid);
	res->set_recording_properties(false);

	EXPECT_EQ(recorded_list(res), (std::vector<std::string>{ "original_class:String:0", "recording_properties:bool:0", "foo:float:6", "bar:String:6" }));
	EXPECT_EQ(double(res->get("foo")), 2.5);
	EXPECT_EQ(String(res->get("bar")), String("text"));
	EXPECT_EQ(res->get_save_class_name(), String("GoneClass"));
}

TEST_F(MissingResourceTest, NotRecordingOnlyChangesKnownNames) {
	Ref<MissingResource> res;
	res.instantiate();
	res->set_recording_properties(true);
	res->set("kept", 1);
	res->set_recording_properties(false);

	bool valid = true;
	res->set("fresh", 5, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	const Variant missing = res->get("fresh", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(missing.get_type(), Variant::NIL);

	res->set("kept", 7, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(res->get("kept")), 7);
	EXPECT_EQ(recorded_list(res).size(), 3u);
}

TEST_F(MissingResourceTest, BoundMethodsReachTheFields) {
	Ref<MissingResource> res;
	res.instantiate();
	bool valid = false;
	res->set("original_class", String("Other"), &valid);
	EXPECT_TRUE(valid);
	res->set("recording_properties", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(res->get_original_class(), String("Other"));
	EXPECT_TRUE(res->is_recording_properties());
	EXPECT_TRUE(ClassDB::has_method("MissingResource", "set_original_class"));
	EXPECT_TRUE(ClassDB::has_method("MissingResource", "is_recording_properties"));
}

} // namespace
