#include "core/os/time_service.h"

#include "core/os/os.h"
#include "core/variant/variant.h"

#include <cmath>

namespace {

constexpr int64_t SECONDS_PER_DAY = 24 * 60 * 60;
// Days from 0000-01-01 to 1970-01-01.
constexpr int64_t UNIX_EPOCH_DAY = 719528;
// 1970-01-01 was a Thursday.
constexpr int64_t UNIX_EPOCH_WEEKDAY = Time::WEEKDAY_THURSDAY;

constexpr uint8_t MONTH_DAYS_TABLE[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
};

constexpr bool is_leap_year(int64_t p_year) {
	return (p_year % 4 == 0) && ((p_year % 100 != 0) || (p_year % 400 == 0));
}

// Days from 0000-01-01 to the first day of p_year.
constexpr int64_t year_start_day(int64_t p_year) {
	if (p_year >= 1) {
		const int64_t y = p_year - 1;
		return 365 * p_year + 1 + y / 4 - y / 100 + y / 400;
	}
	const int64_t y = -p_year;
	return 365 * p_year - (y / 4 - y / 100 + y / 400);
}

// Days in the months before p_month (1-based) of p_year. Months outside the
// calendar count only the months that exist.
int64_t days_before_month(int64_t p_year, int64_t p_month) {
	int64_t days = 0;
	const int leap = is_leap_year(p_year) ? 1 : 0;
	for (int64_t m = 1; m < p_month && m <= 12; m++) {
		days += MONTH_DAYS_TABLE[leap][m - 1];
	}
	return days;
}

struct DateFields {
	int64_t year = 1970;
	int32_t month = 1;
	int32_t day = 1;
	int32_t hour = 0;
	int32_t minute = 0;
	int32_t second = 0;
};

int64_t unix_day_number(int64_t p_unix_time) {
	return (int64_t)std::floor((double)p_unix_time / (double)SECONDS_PER_DAY);
}

void unix_time_to_time_fields(int64_t p_unix_time, DateFields &r_fields) {
	int64_t s = p_unix_time % SECONDS_PER_DAY;
	if (s < 0) {
		s += SECONDS_PER_DAY;
	}
	r_fields.hour = (int32_t)(s / 3600);
	r_fields.minute = (int32_t)((s / 60) % 60);
	r_fields.second = (int32_t)(s % 60);
}

void unix_time_to_date_fields(int64_t p_unix_time, DateFields &r_fields, int64_t &r_weekday) {
	const int64_t n = unix_day_number(p_unix_time);
	const int64_t d = n + UNIX_EPOCH_DAY;
	int64_t year = d * 400 / 146097;
	if (d < -365) {
		year--;
	}
	if (d < year_start_day(year)) {
		year--;
	}
	if (d >= year_start_day(year + 1)) {
		year++;
	}
	int64_t r = d - year_start_day(year);
	const int leap = is_leap_year(year) ? 1 : 0;
	int month = 0;
	while (month < 11 && r >= MONTH_DAYS_TABLE[leap][month]) {
		r -= MONTH_DAYS_TABLE[leap][month];
		month++;
	}
	r_fields.year = year;
	r_fields.month = month + 1;
	r_fields.day = (int32_t)r + 1;
	r_weekday = (n + UNIX_EPOCH_WEEKDAY) % 7;
	if (r_weekday < 0) {
		r_weekday += 7;
	}
}

int64_t fields_to_unix_time(const DateFields &p_fields) {
	const int64_t days = year_start_day(p_fields.year) + days_before_month(p_fields.year, p_fields.month) + p_fields.day - 1;
	return days * SECONDS_PER_DAY + p_fields.hour * 3600 + p_fields.minute * 60 + p_fields.second - UNIX_EPOCH_DAY * SECONDS_PER_DAY;
}

void read_datetime_dict(const Dictionary &p_datetime, DateFields &r_fields) {
	if (p_datetime.has("year")) {
		r_fields.year = (int64_t)p_datetime["year"];
	}
	if (p_datetime.has("month")) {
		r_fields.month = (int32_t)p_datetime["month"];
	}
	if (p_datetime.has("day")) {
		r_fields.day = (int32_t)p_datetime["day"];
	}
	if (p_datetime.has("hour")) {
		r_fields.hour = (int32_t)p_datetime["hour"];
	}
	if (p_datetime.has("minute")) {
		r_fields.minute = (int32_t)p_datetime["minute"];
	}
	if (p_datetime.has("second")) {
		r_fields.second = (int32_t)p_datetime["second"];
	}
}

int32_t piece_to_int(const String &p_piece) {
	return (int32_t)String::to_int(p_piece.get_data(), p_piece.length());
}

} // namespace

// The checks name the fields as local variables, so the reports read
// "Condition "month > 12" is true." and so on.
#define VALIDATE_FIELDS(m_fields, m_ret)                                                                                                                                                                              \
	{                                                                                                                                                                                                                 \
		const int64_t year = m_fields.year;                                                                                                                                                                           \
		const int32_t month = m_fields.month;                                                                                                                                                                         \
		const int32_t day = m_fields.day;                                                                                                                                                                             \
		const int32_t hour = m_fields.hour;                                                                                                                                                                           \
		const int32_t minute = m_fields.minute;                                                                                                                                                                       \
		const int32_t second = m_fields.second;                                                                                                                                                                       \
		ERR_FAIL_COND_V_MSG(month == 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.");                          \
		ERR_FAIL_COND_V_MSG(month < 0, m_ret, "Invalid month value of: " + String::num_int64(month) + ".");                                                                                                           \
		ERR_FAIL_COND_V_MSG(month > 12, m_ret, "Invalid month value of: " + String::num_int64(month) + ". See the Time.Month enum for valid values.");                                                                \
		ERR_FAIL_COND_V_MSG(hour > 23, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                                                             \
		ERR_FAIL_COND_V_MSG(hour < 0, m_ret, "Invalid hour value of: " + String::num_int64(hour) + ".");                                                                                                              \
		ERR_FAIL_COND_V_MSG(minute > 59, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                                                       \
		ERR_FAIL_COND_V_MSG(minute < 0, m_ret, "Invalid minute value of: " + String::num_int64(minute) + ".");                                                                                                        \
		ERR_FAIL_COND_V_MSG(second > 59, m_ret, "Invalid second value of: " + String::num_int64(second) + " (leap seconds are not supported).");                                                                      \
		ERR_FAIL_COND_V_MSG(second < 0, m_ret, "Invalid second value of: " + String::num_int64(second) + ".");                                                                                                        \
		ERR_FAIL_COND_V_MSG(day == 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ", days are 1-indexed and cannot be 0.");                                                                            \
		ERR_FAIL_COND_V_MSG(day < 0, m_ret, "Invalid day value of: " + String::num_int64(day) + ".");                                                                                                                 \
		const uint8_t days_in_this_month = MONTH_DAYS_TABLE[is_leap_year(year) ? 1 : 0][month - 1];                                                                                                                   \
		ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_ret, "Invalid day value of: " + String::num_int64(day) + " which is larger than the maximum for this month, " + String::num_int64(days_in_this_month) + "."); \
	}

// Splits ISO 8601 text into fields. Returns false after reporting when a
// part has too few numbers; the checks name the split result "array".
#define PARSE_ISO8601_STRING(m_text, m_fields, m_ret)                                           \
	{                                                                                           \
		String date_part;                                                                       \
		String time_part;                                                                       \
		bool has_date = false;                                                                  \
		bool has_time = false;                                                                  \
		if (m_text.find("T") > 0) {                                                             \
			const Vector<String> array = m_text.split("T", true);                               \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string."); \
			date_part = array[0];                                                               \
			time_part = array[1];                                                               \
			has_date = has_time = true;                                                         \
		} else if (m_text.find(" ") > 0) {                                                      \
			const Vector<String> array = m_text.split(" ", true);                               \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string."); \
			date_part = array[0];                                                               \
			time_part = array[1];                                                               \
			has_date = has_time = true;                                                         \
		} else if (m_text.find("-", 1) >= 1) { /* A leading "-" is a negative year's sign. */   \
			date_part = m_text;                                                                 \
			has_date = true;                                                                    \
		} else if (m_text.find(":") > 0) {                                                      \
			time_part = m_text;                                                                 \
			has_time = true;                                                                    \
		}                                                                                       \
		if (has_date) {                                                                         \
			const Vector<String> array = date_part.split("-", false);                           \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 date string.");      \
			m_fields.year = piece_to_int(array[0]);                                             \
			m_fields.month = piece_to_int(array[1]);                                            \
			m_fields.day = piece_to_int(array[2]);                                              \
			/* The leading "-" of a negative year is a separator to split. */                   \
			if (m_text.begins_with("-")) {                                                      \
				m_fields.year = -m_fields.year;                                                 \
			}                                                                                   \
		}                                                                                       \
		if (has_time) {                                                                         \
			const Vector<String> array = time_part.split(":", false);                           \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 time string.");      \
			m_fields.hour = piece_to_int(array[0]);                                             \
			m_fields.minute = piece_to_int(array[1]);                                           \
			m_fields.second = piece_to_int(array[2]);                                           \
		}                                                                                       \
	}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	DateFields fields;
	int64_t weekday = 0;
	unix_time_to_date_fields(p_unix_time_val, fields, weekday);
	unix_time_to_time_fields(p_unix_time_val, fields);
	Dictionary datetime;
	datetime["year"] = fields.year;
	datetime["month"] = (int64_t)fields.month;
	datetime["day"] = (int64_t)fields.day;
	datetime["weekday"] = weekday;
	datetime["hour"] = (int64_t)fields.hour;
	datetime["minute"] = (int64_t)fields.minute;
	datetime["second"] = (int64_t)fields.second;
	return datetime;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	DateFields fields;
	int64_t weekday = 0;
	unix_time_to_date_fields(p_unix_time_val, fields, weekday);
	Dictionary datetime;
	datetime["year"] = fields.year;
	datetime["month"] = (int64_t)fields.month;
	datetime["day"] = (int64_t)fields.day;
	datetime["weekday"] = weekday;
	return datetime;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	DateFields fields;
	unix_time_to_time_fields(p_unix_time_val, fields);
	Dictionary datetime;
	datetime["hour"] = (int64_t)fields.hour;
	datetime["minute"] = (int64_t)fields.minute;
	datetime["second"] = (int64_t)fields.second;
	return datetime;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	DateFields fields;
	int64_t weekday = 0;
	unix_time_to_date_fields(p_unix_time_val, fields, weekday);
	unix_time_to_time_fields(p_unix_time_val, fields);
	const char *pattern = p_use_space ? "%04d-%02d-%02d %02d:%02d:%02d" : "%04d-%02d-%02dT%02d:%02d:%02d";
	return vformat(pattern, fields.year, (int64_t)fields.month, (int64_t)fields.day, (int64_t)fields.hour, (int64_t)fields.minute, (int64_t)fields.second);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	DateFields fields;
	int64_t weekday = 0;
	unix_time_to_date_fields(p_unix_time_val, fields, weekday);
	return vformat("%04d-%02d-%02d", fields.year, (int64_t)fields.month, (int64_t)fields.day);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	DateFields fields;
	unix_time_to_time_fields(p_unix_time_val, fields);
	return vformat("%02d:%02d:%02d", (int64_t)fields.hour, (int64_t)fields.minute, (int64_t)fields.second);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	DateFields fields;
	PARSE_ISO8601_STRING(p_datetime, fields, Dictionary());
	Dictionary dict;
	dict["year"] = fields.year;
	dict["month"] = (int64_t)(uint8_t)fields.month;
	dict["day"] = (int64_t)fields.day;
	if (p_weekday) {
		const int64_t days = year_start_day(fields.year) + days_before_month(fields.year, fields.month) + fields.day - 1;
		int64_t weekday = (days - (UNIX_EPOCH_DAY - UNIX_EPOCH_WEEKDAY)) % 7;
		if (weekday < 0) {
			weekday += 7;
		}
		dict["weekday"] = weekday;
	}
	dict["hour"] = (int64_t)fields.hour;
	dict["minute"] = (int64_t)fields.minute;
	dict["second"] = (int64_t)fields.second;
	return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	DateFields fields;
	read_datetime_dict(p_datetime, fields);
	VALIDATE_FIELDS(fields, "");
	const char *pattern = p_use_space ? "%04d-%02d-%02d %02d:%02d:%02d" : "%04d-%02d-%02dT%02d:%02d:%02d";
	return vformat(pattern, fields.year, (int64_t)fields.month, (int64_t)fields.day, (int64_t)fields.hour, (int64_t)fields.minute, (int64_t)fields.second);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	DateFields fields;
	read_datetime_dict(p_datetime, fields);
	VALIDATE_FIELDS(fields, 0);
	return fields_to_unix_time(fields);
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	DateFields fields;
	PARSE_ISO8601_STRING(p_datetime, fields, -1);
	VALIDATE_FIELDS(fields, 0);
	return fields_to_unix_time(fields);
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	String sign;
	if (p_offset_minutes < 0) {
		sign = "-";
		p_offset_minutes = -p_offset_minutes;
	} else {
		sign = "+";
	}
	return vformat("%s%02d:%02d", sign, p_offset_minutes / 60, p_offset_minutes % 60);
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary datetime;
	datetime["year"] = dt.year;
	datetime["month"] = (int64_t)dt.month;
	datetime["day"] = (int64_t)dt.day;
	datetime["weekday"] = (int64_t)dt.weekday;
	datetime["hour"] = (int64_t)dt.hour;
	datetime["minute"] = (int64_t)dt.minute;
	datetime["second"] = (int64_t)dt.second;
	datetime["dst"] = dt.dst;
	return datetime;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary date;
	date["year"] = dt.year;
	date["month"] = (int64_t)dt.month;
	date["day"] = (int64_t)dt.day;
	date["weekday"] = (int64_t)dt.weekday;
	return date;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary time;
	time["hour"] = (int64_t)dt.hour;
	time["minute"] = (int64_t)dt.minute;
	time["second"] = (int64_t)dt.second;
	return time;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	const char *pattern = p_use_space ? "%04d-%02d-%02d %02d:%02d:%02d" : "%04d-%02d-%02dT%02d:%02d:%02d";
	return vformat(pattern, dt.year, (int64_t)dt.month, (int64_t)dt.day, (int64_t)dt.hour, (int64_t)dt.minute, (int64_t)dt.second);
}

String Time::get_date_string_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return vformat("%04d-%02d-%02d", dt.year, (int64_t)dt.month, (int64_t)dt.day);
}

String Time::get_time_string_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return vformat("%02d:%02d:%02d", (int64_t)dt.hour, (int64_t)dt.minute, (int64_t)dt.second);
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary ret_timezone;
	ret_timezone["bias"] = (int64_t)info.bias;
	ret_timezone["name"] = info.name;
	return ret_timezone;
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_datetime_dict_from_unix_time", "unix_time_val"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(make_method_definition("get_date_dict_from_unix_time", "unix_time_val"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(make_method_definition("get_time_dict_from_unix_time", "unix_time_val"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(make_method_definition("get_datetime_string_from_unix_time", "unix_time_val", "use_space"), &Time::get_datetime_string_from_unix_time, false);
	ClassDB::bind_method(make_method_definition("get_date_string_from_unix_time", "unix_time_val"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(make_method_definition("get_time_string_from_unix_time", "unix_time_val"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(make_method_definition("get_datetime_dict_from_datetime_string", "datetime", "weekday"), &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method(make_method_definition("get_datetime_string_from_datetime_dict", "datetime", "use_space"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(make_method_definition("get_unix_time_from_datetime_dict", "datetime"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(make_method_definition("get_unix_time_from_datetime_string", "datetime"), &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method(make_method_definition("get_offset_string_from_offset_minutes", "offset_minutes"), &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method(make_method_definition("get_datetime_dict_from_system", "utc"), &Time::get_datetime_dict_from_system, false);
	ClassDB::bind_method(make_method_definition("get_date_dict_from_system", "utc"), &Time::get_date_dict_from_system, false);
	ClassDB::bind_method(make_method_definition("get_time_dict_from_system", "utc"), &Time::get_time_dict_from_system, false);
	ClassDB::bind_method(make_method_definition("get_datetime_string_from_system", "utc", "use_space"), &Time::get_datetime_string_from_system, false, false);
	ClassDB::bind_method(make_method_definition("get_date_string_from_system", "utc"), &Time::get_date_string_from_system, false);
	ClassDB::bind_method(make_method_definition("get_time_string_from_system", "utc"), &Time::get_time_string_from_system, false);
	ClassDB::bind_method(make_method_definition("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(make_method_definition("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(make_method_definition("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(make_method_definition("get_ticks_usec"), &Time::get_ticks_usec);

	static const char *const month_names[] = { "MONTH_JANUARY", "MONTH_FEBRUARY", "MONTH_MARCH", "MONTH_APRIL", "MONTH_MAY", "MONTH_JUNE", "MONTH_JULY", "MONTH_AUGUST", "MONTH_SEPTEMBER", "MONTH_OCTOBER", "MONTH_NOVEMBER", "MONTH_DECEMBER" };
	for (int i = 0; i < 12; i++) {
		ClassDB::bind_integer_constant(StringName("Time"), "Month", month_names[i], MONTH_JANUARY + i);
	}
	static const char *const weekday_names[] = { "WEEKDAY_SUNDAY", "WEEKDAY_MONDAY", "WEEKDAY_TUESDAY", "WEEKDAY_WEDNESDAY", "WEEKDAY_THURSDAY", "WEEKDAY_FRIDAY", "WEEKDAY_SATURDAY" };
	for (int i = 0; i < 7; i++) {
		ClassDB::bind_integer_constant(StringName("Time"), "Weekday", weekday_names[i], WEEKDAY_SUNDAY + i);
	}
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
