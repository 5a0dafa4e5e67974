// The feature tags the running engine answers to.

#include "core/os/os.h"

#include "core/config/project_settings.h"

#include "core/string/ustring.h"

String OS::get_name() const {
#if defined(__linux__)
	return "Linux";
#elif defined(__APPLE__)
	return "macOS";
#elif defined(__FreeBSD__)
	return "FreeBSD";
#elif defined(_WIN32)
	return "Windows";
#else
	return "Unknown";
#endif
}

bool OS::has_feature(const String &p_feature) const {
	if (p_feature == get_name().to_lower()) {
		return true;
	}
#ifdef DEBUG_ENABLED
	if (p_feature == "debug") {
		return true;
	}
#else
	if (p_feature == "release") {
		return true;
	}
#endif
#ifdef TOOLS_ENABLED
	if (p_feature == "editor") {
		return true;
	}
#else
	if (p_feature == "template") {
		return true;
	}
#endif
#ifdef REAL_T_IS_DOUBLE
	if (p_feature == "double") {
		return true;
	}
#else
	if (p_feature == "single") {
		return true;
	}
#endif
	if (sizeof(void *) == 8 && p_feature == "64") {
		return true;
	}
	if (sizeof(void *) == 4 && p_feature == "32") {
		return true;
	}
#if defined(__x86_64__) || defined(_M_X64)
	if (p_feature == "x86_64") {
		return true;
	}
#elif defined(__aarch64__) || defined(_M_ARM64)
	if (p_feature == "arm64" || p_feature == "arm") {
		return true;
	}
#endif
	if (p_feature == "threads") {
		return true;
	}
#if defined(__linux__) || defined(__APPLE__) || defined(__FreeBSD__) || defined(_WIN32)
	if (p_feature == "pc") {
		return true;
	}
#endif
	// The project's custom tags come last.
	if (ProjectSettings::get_singleton() && ProjectSettings::get_singleton()->has_custom_feature(p_feature)) {
		return true;
	}
	return false;
}
