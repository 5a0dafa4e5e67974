#include "core/os/os.h"

#include <ctime>
#include <sys/time.h>

// The system clock through the C library: the calendar fields of the current
// time, the local zone's offset and abbreviation, and the epoch time with
// microseconds.

OS::DateTime OS::get_datetime(bool p_utc) const {
	const time_t t = time(nullptr);
	struct tm lt;
	if (p_utc) {
		gmtime_r(&t, &lt);
	} else {
		localtime_r(&t, &lt);
	}
	DateTime ret;
	ret.year = 1900 + (int64_t)lt.tm_year;
	ret.month = lt.tm_mon + 1;
	ret.day = (uint8_t)lt.tm_mday;
	ret.weekday = (uint8_t)lt.tm_wday;
	ret.hour = (uint8_t)lt.tm_hour;
	ret.minute = (uint8_t)lt.tm_min;
	ret.second = (uint8_t)lt.tm_sec;
	// gmtime_r never reports daylight saving.
	ret.dst = lt.tm_isdst > 0;
	return ret;
}

OS::TimeZoneInfo OS::get_time_zone_info() const {
	const time_t t = time(nullptr);
	struct tm lt;
	localtime_r(&t, &lt);
	TimeZoneInfo ret;
	ret.bias = (int32_t)(lt.tm_gmtoff / 60);
	if (lt.tm_zone) {
		ret.name.append_utf8(lt.tm_zone);
	}
	return ret;
}

double OS::get_unix_time() const {
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	return (double)tv.tv_sec + (double)tv.tv_usec / 1000000.0;
}
