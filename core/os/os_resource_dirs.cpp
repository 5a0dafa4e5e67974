#include "core/os/os.h"

#include "core/config/project_settings.h"
#include "core/string/ustring.h"

String OS::get_resource_dir() const {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_resource_root() : String();
}

String OS::get_bundle_resource_dir() const {
	return ".";
}
