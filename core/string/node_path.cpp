#include "core/string/node_path.h"

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/os/spin_lock.h"
#include "core/templates/hashfuncs.h"

struct NodePath::Data {
	std::atomic<uint32_t> refcount{ 1 };
	Vector<StringName> path;
	Vector<StringName> subpath;
	// Filled on first use; several paths may share this record and ask for
	// them at once, so they are read and written under cache_lock.
	StringName concatenated_path;
	StringName concatenated_subpath;
	bool absolute = false;
	bool hash_cache_valid = false;
	uint32_t hash_cache = 0;
	SpinLock cache_lock;
};

namespace {

// Takes a reference unless the record is already dying (count 0) or the
// count would wrap.
bool ref_if_alive(std::atomic<uint32_t> &p_refcount) {
	uint32_t count = p_refcount.load(std::memory_order_relaxed);
	while (true) {
		if (count == 0 || count == UINT32_MAX) {
			return false;
		}
		if (p_refcount.compare_exchange_weak(count, count + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
			return true;
		}
	}
}

class CacheLock {
	const SpinLock &lock;

public:
	explicit CacheLock(const SpinLock &p_lock) :
			lock(p_lock) { lock.lock(); }
	~CacheLock() { lock.unlock(); }
};

String join_names(const Vector<StringName> &p_names, const char *p_separator) {
	String text;
	for (int i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			text += p_separator;
		}
		text += String(p_names[i]);
	}
	return text;
}

// Reads a cached name, or makes it from the names and stores it unless
// another path sharing the record stored it first. An empty result is not
// stored, so it is made again next time.
StringName cached_join(const SpinLock &p_lock, StringName &r_cache, const Vector<StringName> &p_names, const char *p_separator) {
	{
		CacheLock guard(p_lock);
		if (!r_cache.is_empty()) {
			return r_cache;
		}
	}

	// Interning takes the name table's lock: do it outside the spin lock.
	StringName joined = join_names(p_names, p_separator);
	if (joined.is_empty()) {
		return joined;
	}

	CacheLock guard(p_lock);
	if (r_cache.is_empty()) {
		r_cache = joined;
	}
	return joined;
}

} // namespace

void NodePath::unref() {
	if (data && data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		// Releases the cached names, then the subnames and the names.
		memdelete(data);
	}
	data = nullptr;
}

void NodePath::_make_unique() {
	if (!data || data->refcount.load(std::memory_order_acquire) == 1) {
		return;
	}
	Data *copy = memnew(Data);
	copy->path = data->path;
	copy->subpath = data->subpath;
	copy->absolute = data->absolute;
	unref();
	data = copy;
}

bool NodePath::is_absolute() const {
	return data && data->absolute;
}

int NodePath::get_name_count() const {
	return data ? data->path.size() : 0;
}

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

int NodePath::get_subname_count() const {
	return data ? data->subpath.size() : 0;
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

int NodePath::get_total_name_count() const {
	return data ? data->path.size() + data->subpath.size() : 0;
}

Vector<StringName> NodePath::get_names() const {
	return data ? data->path : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	return data ? data->subpath : Vector<StringName>();
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	return cached_join(data->cache_lock, data->concatenated_path, data->path, "/");
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	return cached_join(data->cache_lock, data->concatenated_subpath, data->subpath, ":");
}

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int name_count = get_name_count();
	const int total_count = get_total_name_count();

	int begin = CLAMP(p_begin, -total_count, total_count);
	if (begin < 0) {
		begin += total_count;
	}
	int end = CLAMP(p_end, -total_count, total_count);
	if (end < 0) {
		end += total_count;
	}

	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> subnames = get_subnames().slice(MAX(begin - name_count, 0), MAX(end - name_count, 0));

	return NodePath(names, subnames, begin == 0 && is_absolute());
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> &src = data->path;
	const Vector<StringName> &dst = p_np.data->path;

	int common = 0;
	while (common < src.size() && common < dst.size() && src[common] == dst[common]) {
		common++;
	}

	Vector<StringName> relpath;
	const StringName up("..");
	for (int i = common; i < src.size(); i++) {
		relpath.push_back(up);
	}
	for (int i = common; i < dst.size(); i++) {
		relpath.push_back(dst[i]);
	}
	if (relpath.is_empty()) {
		relpath.push_back(StringName("."));
	}

	return NodePath(relpath, p_np.data->subpath, false);
}

NodePath NodePath::get_as_property_path() const {
	if (!data || data->path.is_empty()) {
		return *this;
	}

	Vector<StringName> new_subpath;
	new_subpath.push_back(StringName(join_names(data->path, "/")));
	new_subpath.append_array(data->subpath);
	return NodePath(Vector<StringName>(), new_subpath, false);
}

void NodePath::prepend_period() {
	if (!data || data->path.is_empty() || data->path[0] == ".") {
		return;
	}
	_make_unique();
	data->path.insert(0, StringName("."));
	data->concatenated_path = StringName();
	data->hash_cache_valid = false;
}

void NodePath::simplify() {
	if (!data) {
		return;
	}
	_make_unique();

	Vector<StringName> &path = data->path;
	for (int i = 0; i < path.size() && path.size() > 1; i++) {
		if (path[i] == ".") {
			path.remove_at(i);
			i--;
		} else if (i > 0 && path[i] == ".." && path[i - 1] != "." && path[i - 1] != "..") {
			// The name and its predecessor cancel out.
			path.remove_at(i - 1);
			path.remove_at(i - 1);
			if (path.is_empty()) {
				path.push_back(StringName("."));
				break;
			}
			// The name after the pair is now at i - 1; the loop's step
			// brings the walk back to it.
			i -= 2;
		}
	}

	data->concatenated_path = StringName();
	data->hash_cache_valid = false;
}

NodePath NodePath::simplified() const {
	NodePath np = *this;
	np.simplify();
	return np;
}

void NodePath::update_hash() const {
	// The hash of the names in the high half, of the subnames in the low one.
	const uint64_t n = get_concatenated_names().hash();
	const uint64_t s = get_concatenated_subnames().hash();
	uint32_t h = hash_mix64_to_32((n << 32) | s);
	if (!data->absolute) {
		h = ~h;
	}

	CacheLock guard(data->cache_lock);
	if (!data->hash_cache_valid) {
		data->hash_cache = h;
		data->hash_cache_valid = true;
	}
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 1;
	}
	{
		CacheLock guard(data->cache_lock);
		if (data->hash_cache_valid) {
			return data->hash_cache;
		}
	}
	update_hash();
	CacheLock guard(data->cache_lock);
	return data->hash_cache;
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}

	String ret;
	if (data->absolute) {
		ret = "/";
	}
	ret += String(get_concatenated_names());

	if (!data->subpath.is_empty()) {
		ret += ":" + String(get_concatenated_subnames());
	}
	return ret;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}

	bool valid = false;
	uint32_t cache = 0;
	{
		CacheLock guard(data->cache_lock);
		valid = data->hash_cache_valid;
		cache = data->hash_cache;
	}
	if (valid) {
		CacheLock guard(p_path.data->cache_lock);
		if (p_path.data->hash_cache_valid && p_path.data->hash_cache != cache) {
			return false;
		}
	}

	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	if (data->path.size() != p_path.data->path.size()) {
		return false;
	}
	if (data->subpath.size() != p_path.data->subpath.size()) {
		return false;
	}

	for (int i = 0; i < data->path.size(); i++) {
		if (data->path[i] != p_path.data->path[i]) {
			return false;
		}
	}
	for (int i = 0; i < data->subpath.size(); i++) {
		if (data->subpath[i] != p_path.data->subpath[i]) {
			return false;
		}
	}
	return true;
}

NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return *this;
	}

	unref();

	if (p_path.data && ref_if_alive(p_path.data->refcount)) {
		data = p_path.data;
	}
	return *this;
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}

	data = memnew(Data);
	data->path = p_path;
	data->absolute = p_absolute;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}

	data = memnew(Data);
	data->path = p_path;
	data->subpath = p_subpath;
	data->absolute = p_absolute;
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && ref_if_alive(p_path.data->refcount)) {
		data = p_path.data;
	}
}

NodePath::NodePath(const String &p_path) {
	if (p_path.is_empty()) {
		return;
	}

	String path = p_path;
	Vector<StringName> subpath;

	const bool absolute = path[0] == '/';

	const int subpath_pos = path.find_char(':');
	if (subpath_pos != -1) {
		// Subnames are split at colons only; a trailing colon is allowed but
		// an empty subname between two colons is not.
		const Vector<String> cuts = path.substr(subpath_pos + 1).split(":");
		for (int i = 0; i < cuts.size(); i++) {
			if (cuts[i].is_empty()) {
				if (i == cuts.size() - 1) {
					break;
				}
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
			subpath.push_back(StringName(cuts[i]));
		}
		path = path.substr(0, subpath_pos);
	}

	// Repeated, leading and trailing slashes make no empty names.
	const Vector<String> cuts = path.split("/", false);
	Vector<StringName> names;
	for (const String &cut : cuts) {
		names.push_back(StringName(cut));
	}

	if (names.is_empty() && subpath.is_empty() && !absolute) {
		return;
	}

	data = memnew(Data);
	data->path = names;
	data->subpath = subpath;
	data->absolute = absolute;
}

NodePath::~NodePath() {
	unref();
}
