#include "core/os/os.h"
#include "core/os/time_service.h"
#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

struct Fields {
	int64_t year;
	int64_t month;
	int64_t day;
	int64_t weekday;
	int64_t hour;
	int64_t minute;
	int64_t second;
};

Dictionary datetime_dict(int64_t p_year, int64_t p_month, int64_t p_day, int64_t p_hour = 0, int64_t p_minute = 0, int64_t p_second = 0) {
	Dictionary d;
	d["year"] = p_year;
	d["month"] = p_month;
	d["day"] = p_day;
	d["hour"] = p_hour;
	d["minute"] = p_minute;
	d["second"] = p_second;
	return d;
}

// A platform clock that always answers the same moment, so that the system
// forms can be checked field by field.
class FixedClockOS : public OS {
protected:
	void _logv(const char *, va_list, bool) override {}
	void _log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) override {}

public:
	DateTime get_datetime(bool p_utc) const override {
		DateTime dt;
		dt.year = 2025;
		dt.month = 1;
		dt.day = 31;
		dt.weekday = 5;
		dt.hour = p_utc ? 8 : 9;
		dt.minute = 5;
		dt.second = 7;
		dt.dst = !p_utc;
		return dt;
	}
	TimeZoneInfo get_time_zone_info() const override {
		TimeZoneInfo info;
		info.bias = 60;
		info.name = "CET";
		return info;
	}
};

} // namespace

TEST(Time, UnixTimeToDatetimeAcrossLeapYearsAndNegativeTimes) {
	Time time;
	const struct Case {
		int64_t unix_time;
		Fields fields;
		const char *text;
	} cases[] = {
		{ 0, { 1970, 1, 1, 4, 0, 0, 0 }, "1970-01-01T00:00:00" },
		{ -1, { 1969, 12, 31, 3, 23, 59, 59 }, "1969-12-31T23:59:59" },
		{ -86400, { 1969, 12, 31, 3, 0, 0, 0 }, "1969-12-31T00:00:00" },
		{ -86401, { 1969, 12, 30, 2, 23, 59, 59 }, "1969-12-30T23:59:59" },
		{ 951782400, { 2000, 2, 29, 2, 0, 0, 0 }, "2000-02-29T00:00:00" },
		{ 951868800, { 2000, 3, 1, 3, 0, 0, 0 }, "2000-03-01T00:00:00" },
		{ 4107542400, { 2100, 3, 1, 1, 0, 0, 0 }, "2100-03-01T00:00:00" },
		{ 1709164800, { 2024, 2, 29, 4, 0, 0, 0 }, "2024-02-29T00:00:00" },
		{ -62167219200, { 0, 1, 1, 6, 0, 0, 0 }, "0000-01-01T00:00:00" },
		{ -62167219200 - 86400, { -1, 12, 31, 5, 0, 0, 0 }, nullptr },
		{ -62135596800, { 1, 1, 1, 1, 0, 0, 0 }, "0001-01-01T00:00:00" },
		{ 253402300800, { 10000, 1, 1, 6, 0, 0, 0 }, "10000-01-01T00:00:00" },
	};
	for (const Case &c : cases) {
		const Dictionary d = time.get_datetime_dict_from_unix_time(c.unix_time);
		SCOPED_TRACE(c.unix_time);
		ASSERT_EQ(d.size(), 7);
		const char *keys[] = { "year", "month", "day", "weekday", "hour", "minute", "second" };
		const int64_t values[] = { c.fields.year, c.fields.month, c.fields.day, c.fields.weekday, c.fields.hour, c.fields.minute, c.fields.second };
		for (int i = 0; i < 7; i++) {
			// Keys come out in this order.
			EXPECT_EQ(d.get_key_at_index(i), Variant(keys[i]));
			EXPECT_EQ((int64_t)d[keys[i]], values[i]) << keys[i];
		}
		if (c.text) {
			EXPECT_EQ(text(time.get_datetime_string_from_unix_time(c.unix_time)), c.text);
		}
		// Back to the same Unix time.
		EXPECT_EQ(time.get_unix_time_from_datetime_dict(d), c.unix_time);
	}

	EXPECT_EQ(text(time.get_datetime_string_from_unix_time(0, true)), "1970-01-01 00:00:00");
	EXPECT_EQ(text(time.get_date_string_from_unix_time(0)), "1970-01-01");
	EXPECT_EQ(text(time.get_time_string_from_unix_time(-1)), "23:59:59");

	const Dictionary t = time.get_time_dict_from_unix_time(-3600);
	ASSERT_EQ(t.size(), 3);
	EXPECT_EQ((int64_t)t["hour"], 23);
	EXPECT_EQ((int64_t)t["minute"], 0);
	EXPECT_EQ((int64_t)t["second"], 0);

	const Dictionary date = time.get_date_dict_from_unix_time(951782400);
	ASSERT_EQ(date.size(), 4);
	EXPECT_EQ(date.get_key_at_index(3), Variant("weekday"));
	EXPECT_EQ((int64_t)date["weekday"], 2);
}

TEST(Time, FieldsRoundTripInEveryEra) {
	Time time;
	// Every day of a few years on both sides of year 0 and of the epoch.
	for (int64_t year : { (int64_t)-401, (int64_t)-100, (int64_t)-4, (int64_t)0, (int64_t)1, (int64_t)1900, (int64_t)1969, (int64_t)2000, (int64_t)2100 }) {
		int64_t previous = 0;
		bool first = true;
		for (int64_t month = 1; month <= 12; month++) {
			for (int64_t day = 1; day <= 31; day++) {
				const Dictionary in = datetime_dict(year, month, day, 12, 34, 56);
				ErrorCapture capture;
				const int64_t unix_time = time.get_unix_time_from_datetime_dict(in);
				if (!capture.reports().empty()) {
					// Past the end of the month.
					EXPECT_EQ(unix_time, 0);
					break;
				}
				if (!first) {
					EXPECT_EQ(unix_time - previous, 86400) << year << "-" << month << "-" << day;
				}
				first = false;
				previous = unix_time;
				const Dictionary out = time.get_datetime_dict_from_unix_time(unix_time);
				EXPECT_EQ((int64_t)out["year"], year);
				EXPECT_EQ((int64_t)out["month"], month);
				EXPECT_EQ((int64_t)out["day"], day);
				EXPECT_EQ((int64_t)out["hour"], 12);
			}
		}
	}
}

TEST(Time, ParsesIso8601Text) {
	Time time;
	const struct Case {
		const char *text;
		Fields fields; // weekday unused here
	} cases[] = {
		{ "2024-01-15", { 2024, 1, 15, 0, 0, 0, 0 } },
		{ "2024-01-15T10:30:00", { 2024, 1, 15, 0, 10, 30, 0 } },
		{ "2024-01-15 10:30:00", { 2024, 1, 15, 0, 10, 30, 0 } },
		{ "10:30:00", { 1970, 1, 1, 0, 10, 30, 0 } },
		{ "T10:00:00", { 1970, 1, 1, 0, 10, 0, 0 } },
		{ "2024-01-15T10:30:00Z", { 2024, 1, 15, 0, 10, 30, 0 } },
		{ "2024-01-15T10:30:00.250", { 2024, 1, 15, 0, 10, 30, 0 } },
		{ "2024-01-15T10:30:00+05:00", { 2024, 1, 15, 0, 10, 30, 0 } },
		{ "-0044-03-15", { -44, 3, 15, 0, 0, 0, 0 } },
		{ "20240115", { 1970, 1, 1, 0, 0, 0, 0 } },
		{ "", { 1970, 1, 1, 0, 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		const Dictionary d = time.get_datetime_dict_from_datetime_string(c.text, false);
		EXPECT_TRUE(capture.reports().empty());
		ASSERT_EQ(d.size(), 6);
		EXPECT_EQ((int64_t)d["year"], c.fields.year);
		EXPECT_EQ((int64_t)d["month"], c.fields.month);
		EXPECT_EQ((int64_t)d["day"], c.fields.day);
		EXPECT_EQ((int64_t)d["hour"], c.fields.hour);
		EXPECT_EQ((int64_t)d["minute"], c.fields.minute);
		EXPECT_EQ((int64_t)d["second"], c.fields.second);
	}

	EXPECT_EQ(time.get_unix_time_from_datetime_string("2000-02-29T00:00:00"), 951782400);
	EXPECT_EQ(time.get_unix_time_from_datetime_string("20240115"), 0);

	// The weekday goes after the day.
	const Dictionary w = time.get_datetime_dict_from_datetime_string("2024-01-15T10:30:00", true);
	ASSERT_EQ(w.size(), 7);
	EXPECT_EQ(w.get_key_at_index(3), Variant("weekday"));
	EXPECT_EQ((int64_t)w["weekday"], Time::WEEKDAY_MONDAY);
	EXPECT_EQ((int64_t)time.get_datetime_dict_from_datetime_string("1969-12-31", true)["weekday"], Time::WEEKDAY_WEDNESDAY);

	// Not validated: month 13 passes through this form.
	ErrorCapture capture;
	EXPECT_EQ((int64_t)time.get_datetime_dict_from_datetime_string("2024-13-01", false)["month"], 13);
	EXPECT_TRUE(capture.reports().empty());
}

TEST(Time, ParseFailuresReport) {
	Time time;
	const struct Case {
		const char *text;
		const char *condition;
		const char *message;
	} cases[] = {
		{ "10:30", "Condition \"array.size() < 3\" is true. Returning: ", "Invalid ISO 8601 time string." },
		{ "2024-01", "Condition \"array.size() < 3\" is true. Returning: ", "Invalid ISO 8601 date string." },
		{ "2024-01-15T10", "Condition \"array.size() < 3\" is true. Returning: ", "Invalid ISO 8601 time string." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		{
			ErrorCapture capture;
			EXPECT_TRUE(time.get_datetime_dict_from_datetime_string(c.text, true).is_empty());
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, std::string(c.condition) + "Dictionary()");
			EXPECT_EQ(capture.reports()[0].message, c.message);
			EXPECT_EQ(capture.reports()[0].function, "get_datetime_dict_from_datetime_string");
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(time.get_unix_time_from_datetime_string(c.text), -1);
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, std::string(c.condition) + "-1");
			EXPECT_EQ(capture.reports()[0].message, c.message);
		}
	}

	// A validation failure of parsed text returns 0, not -1.
	ErrorCapture capture;
	EXPECT_EQ(time.get_unix_time_from_datetime_string("2024-13-01"), 0);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"month > 12\" is true. Returning: 0");
	EXPECT_EQ(capture.reports()[0].message, "Invalid month value of: 13. See the Time.Month enum for valid values.");
}

TEST(Time, DictionaryChecksInOrder) {
	Time time;
	const struct Case {
		Dictionary dict;
		const char *condition;
		const char *message;
	} cases[] = {
		{ datetime_dict(2024, 13, 1), "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ datetime_dict(2024, 0, 1, 25), "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ datetime_dict(2024, -2, 1), "month < 0", "Invalid month value of: -2." },
		{ datetime_dict(2024, 1, 1, 24), "hour > 23", "Invalid hour value of: 24." },
		{ datetime_dict(2024, 1, 1, -1), "hour < 0", "Invalid hour value of: -1." },
		{ datetime_dict(2024, 1, 1, 0, 60), "minute > 59", "Invalid minute value of: 60." },
		{ datetime_dict(2024, 1, 1, 0, -1), "minute < 0", "Invalid minute value of: -1." },
		{ datetime_dict(2024, 1, 1, 0, 0, 60), "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ datetime_dict(2024, 1, 1, 0, 0, -1), "second < 0", "Invalid second value of: -1." },
		{ datetime_dict(2024, 1, 0), "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
		{ datetime_dict(2024, 1, -3), "day < 0", "Invalid day value of: -3." },
		{ datetime_dict(2024, 2, 30), "day > days_in_this_month", "Invalid day value of: 30 which is larger than the maximum for this month, 29." },
		{ datetime_dict(1900, 2, 30), "day > days_in_this_month", "Invalid day value of: 30 which is larger than the maximum for this month, 28." },
		{ datetime_dict(2000, 2, 30), "day > days_in_this_month", "Invalid day value of: 30 which is larger than the maximum for this month, 29." },
		{ datetime_dict(2100, 2, 29), "day > days_in_this_month", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.condition);
		{
			ErrorCapture capture;
			EXPECT_EQ(time.get_unix_time_from_datetime_dict(c.dict), 0);
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
			EXPECT_EQ(capture.reports()[0].message, c.message);
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(time.get_datetime_string_from_datetime_dict(c.dict, false), String());
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: \"\"");
		}
	}

	ErrorCapture capture;
	EXPECT_EQ(time.get_datetime_string_from_datetime_dict(Dictionary(), false), String());
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(Dictionary()), 0);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_datetime.is_empty()\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports()[0].message, "Invalid datetime Dictionary: Dictionary is empty.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_datetime.is_empty()\" is true. Returning: 0");
	EXPECT_EQ(capture.reports()[1].message, "Invalid datetime Dictionary: Dictionary is empty");

	// Missing keys take the epoch's fields; weekday and dst are ignored.
	Dictionary only_year;
	only_year["year"] = 2024;
	only_year["weekday"] = 99;
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(only_year, false)), "2024-01-01T00:00:00");
	EXPECT_EQ(text(time.get_datetime_string_from_datetime_dict(datetime_dict(2024, 3, 5, 6, 7, 8), true)), "2024-03-05 06:07:08");
}

TEST(Time, OffsetText) {
	Time time;
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(330)), "+05:30");
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(-330)), "-05:30");
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(-90)), "-01:30");
	EXPECT_EQ(text(time.get_offset_string_from_offset_minutes(0)), "+00:00");
}

TEST(Time, SystemFormsCopyTheOsClock) {
	FixedClockOS os;
	Time time;
	const Dictionary d = time.get_datetime_dict_from_system(false);
	ASSERT_EQ(d.size(), 8);
	EXPECT_EQ(d.get_key_at_index(7), Variant("dst"));
	EXPECT_EQ(d["dst"], Variant(true));
	EXPECT_EQ((int64_t)d["hour"], 9);
	EXPECT_EQ((int64_t)time.get_time_dict_from_system(true)["hour"], 8);
	EXPECT_EQ(time.get_date_dict_from_system().size(), 4);
	EXPECT_EQ(text(time.get_datetime_string_from_system(true, true)), "2025-01-31 08:05:07");
	EXPECT_EQ(text(time.get_date_string_from_system()), "2025-01-31");
	EXPECT_EQ(text(time.get_time_string_from_system()), "09:05:07");
	const Dictionary zone = time.get_time_zone_from_system();
	EXPECT_EQ((int64_t)zone["bias"], 60);
	EXPECT_EQ(zone["name"], Variant("CET"));
	EXPECT_EQ(zone.get_key_at_index(0), Variant("bias"));
}

TEST(Time, RealClockAndTicks) {
	FixedClockOS os; // Only the calendar is fixed; the clock and ticks are the system's.
	Time time;
	const double now = time.get_unix_time_from_system();
	EXPECT_GT(now, 1.7e9);
	const uint64_t usec = time.get_ticks_usec();
	const uint64_t msec = time.get_ticks_msec();
	EXPECT_LE(msec, time.get_ticks_usec() / 1000);
	EXPECT_GE(msec, usec / 1000);
	// The platform's own calendar agrees with the conversion of its epoch time.
	const OS::DateTime utc = os.OS::get_datetime(true);
	const int64_t unix_now = (int64_t)os.get_unix_time();
	const Dictionary converted = time.get_datetime_dict_from_unix_time(unix_now);
	EXPECT_EQ((int64_t)converted["year"], utc.year);
	EXPECT_EQ((int64_t)converted["month"], utc.month);
	EXPECT_EQ((int64_t)converted["weekday"], utc.weekday);
}

TEST(Time, SingletonAndBindings) {
	{
		Time first;
		EXPECT_EQ(Time::get_singleton(), &first);
		ErrorCapture capture;
		{
			Time second;
			EXPECT_EQ(Time::get_singleton(), &first);
		}
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"singleton\" is true.");
		EXPECT_EQ(capture.reports()[0].message, "Singleton for Time already exists.");
		// Destroying the refused second object leaves the first in place.
		EXPECT_EQ(Time::get_singleton(), &first);
	}
	EXPECT_EQ(Time::get_singleton(), nullptr);
}

TEST(Time, ScriptBindings) {
	ClassDB::register_class<Time>();
	EXPECT_EQ(ClassDB::get_parent_class("Time"), StringName("Object"));
	for (const char *name : { "get_datetime_dict_from_unix_time", "get_unix_time_from_datetime_string", "get_offset_string_from_offset_minutes", "get_time_zone_from_system", "get_ticks_usec" }) {
		EXPECT_TRUE(ClassDB::has_method("Time", name)) << name;
	}
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER"), 12);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY"), 6);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "MONTH_MAY"), StringName("Month"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "WEEKDAY_SUNDAY"), StringName("Weekday"));

	// The default of use_space is false.
	MethodBind *bind = ClassDB::get_method("Time", "get_datetime_string_from_unix_time");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(bind->get_argument_count(), 2);
	EXPECT_EQ(bind->get_default_argument_count(), 1);
	Time time;
	const Variant arg = (int64_t)86400;
	const Variant *args[] = { &arg };
	Callable::CallError ce;
	const Variant r = bind->call(&time, args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(r, Variant("1970-01-02T00:00:00"));
}
