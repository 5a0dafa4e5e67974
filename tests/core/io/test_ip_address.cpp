#include "core/io/ip_address.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_string) {
	return p_string.to_utf8().get_data();
}

} // namespace

TEST(IPAddress, ParsesTextAndPrintsItsOwnForm) {
	struct Case {
		const char *text;
		bool valid;
		const char *printed;
		const char *error; // Empty when nothing is reported.
		const char *message;
	};
	const Case cases[] = {
		{ "*", false, "*", "", "" },
		{ "0001.2.3.4", true, "1.2.3.4", "", "" },
		{ "255.255.255.255", true, "255.255.255.255", "", "" },
		{ "::", true, "0:0:0:0:0:0:0:0", "", "" },
		{ "::1", true, "0:0:0:0:0:0:0:1", "", "" },
		{ "2001:DB8::1", true, "2001:db8:0:0:0:0:0:1", "", "" },
		{ "1:2:3:4:5:6:7::", true, "1:2:3:4:5:6:7:0", "", "" },
		{ "ffff::1.2.3.4", true, "1.2.3.4", "", "" },
		{ "", false, "", "Condition \"!valid\" is true.", "Invalid IPv4 address: " },
		{ "256.1.1.1", false, "", "Condition \"!valid\" is true.", "Invalid IPv4 address: 256.1.1.1" },
		{ "1.2.3.4.", false, "", "Condition \"!valid\" is true.", "Invalid IPv4 address: 1.2.3.4." },
		{ "1::2::3", false, "", "Condition \"!valid\" is true.", "Invalid IPv6 address: 1::2::3" },
		{ "fe80::1%en0", false, "", "Condition \"!valid\" is true.", "Invalid IPv6 address: fe80::1%en0" },
		{ "100.100.100.1000", false, "", "Invalid IP address.", "" },
		{ "0000:0000:0000:0000:0000:0000:0000:00001", false, "", "Invalid IP address.", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture cap;
		const IPAddress address{ String(c.text) };
		EXPECT_EQ(address.is_valid(), c.valid);
		EXPECT_EQ(address.is_wildcard(), std::string(c.text) == "*");
		EXPECT_EQ(utf8(address), c.printed);
		if (c.error[0] == '\0') {
			EXPECT_TRUE(cap.reports().empty());
		} else {
			ASSERT_EQ(cap.reports().size(), 1u);
			EXPECT_EQ(cap.reports()[0].function, "IPAddress");
			EXPECT_EQ(cap.reports()[0].error, c.error);
			EXPECT_EQ(cap.reports()[0].message, c.message);
		}
	}
}

TEST(IPAddress, BuildsFromFourNumbers) {
	const IPAddress v4(256 + 192, 168, 0, 1);
	EXPECT_TRUE(v4.is_valid());
	EXPECT_TRUE(v4.is_ipv4());
	EXPECT_EQ(utf8(v4), "192.168.0.1");

	const IPAddress v6(0x20010db8, 0, 0, 1, true);
	EXPECT_TRUE(v6.is_valid());
	EXPECT_FALSE(v6.is_ipv4());
	EXPECT_EQ(utf8(v6), "2001:db8:0:0:0:0:0:1");
	EXPECT_EQ(v6.get_ipv6()[0], 0x20);
	EXPECT_EQ(v6.get_ipv6()[15], 1);
}

TEST(IPAddress, EqualityNeedsTwoValidAddresses) {
	EXPECT_TRUE(IPAddress(String("10.0.0.1")) == IPAddress(10, 0, 0, 1));
	EXPECT_TRUE(IPAddress(String("::ffff:10.0.0.1")) == IPAddress(10, 0, 0, 1));
	EXPECT_TRUE(IPAddress(String("10.0.0.1")) != IPAddress(10, 0, 0, 2));
	EXPECT_FALSE(IPAddress() == IPAddress());
	EXPECT_FALSE(IPAddress(String("*")) == IPAddress(String("*")));
}

TEST(IPAddress, Ipv4AccessOfAnIpv6AddressReports) {
	const IPAddress v6{ String("1:2:3:4:5:6:7:8") };
	ErrorCapture cap;
	const uint8_t *octets = v6.get_ipv4();
	EXPECT_EQ(octets, v6.get_ipv6() + 12);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"!is_ipv4()\" is true. Returning: &(field8[12])");
	EXPECT_EQ(cap.reports()[0].message, "IPv4 requested, but current IP is IPv6.");

	IPAddress address;
	const uint8_t bytes[4] = { 1, 2, 3, 4 };
	address.set_ipv4(bytes);
	EXPECT_TRUE(address.is_valid());
	EXPECT_EQ(utf8(address), "1.2.3.4");
	address.clear();
	EXPECT_FALSE(address.is_valid());
	EXPECT_FALSE(address.is_ipv4());
}
