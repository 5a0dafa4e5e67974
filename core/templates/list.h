#pragma once

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/templates/sort_array.h"
#include "core/typedefs.h"

// Doubly linked list. Element handles stay valid while other elements come
// and go, so callers can hand out handles and erase while walking. An empty
// list is one null pointer: the list data exists only while it has elements.
template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		// The owning list data; checked before the element is erased or moved,
		// so a handle from another list cannot unlink it from this one.
		_Data *data = nullptr;

	public:
		_FORCE_INLINE_ Element *next() { return next_ptr; }
		_FORCE_INLINE_ const Element *next() const { return next_ptr; }
		_FORCE_INLINE_ Element *prev() { return prev_ptr; }
		_FORCE_INLINE_ const Element *prev() const { return prev_ptr; }
		_FORCE_INLINE_ T &get() { return value; }
		_FORCE_INLINE_ const T &get() const { return value; }

		Element(const T &p_value) :
				value(p_value) {}
	};

	class Iterator {
		Element *E = nullptr;

	public:
		_FORCE_INLINE_ T &operator*() const { return E->get(); }
		_FORCE_INLINE_ T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ Iterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }

		Iterator(Element *p_E) :
				E(p_E) {}
	};

	class ConstIterator {
		const Element *E = nullptr;

	public:
		_FORCE_INLINE_ const T &operator*() const { return E->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ ConstIterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }

		ConstIterator(const Element *p_E) :
				E(p_E) {}
	};

private:
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int size_cache = 0;

		bool erase(const Element *p_I) {
			ERR_FAIL_NULL_V(p_I, false);
			ERR_FAIL_COND_V(p_I->data != this, false);

			if (first == p_I) {
				first = p_I->next_ptr;
			}
			if (last == p_I) {
				last = p_I->prev_ptr;
			}
			if (p_I->prev_ptr) {
				p_I->prev_ptr->next_ptr = p_I->next_ptr;
			}
			if (p_I->next_ptr) {
				p_I->next_ptr->prev_ptr = p_I->prev_ptr;
			}

			memdelete_allocator<Element, A>(const_cast<Element *>(p_I));
			size_cache--;
			return true;
		}
	};

	_Data *_data = nullptr;

	void _ensure_data() {
		if (!_data) {
			_data = memnew_allocator(_Data, A);
		}
	}

	// Zero-filled before the value is copied in, so the links start null.
	Element *_new_element(const T &p_value) {
		void *mem = A::alloc(sizeof(Element));
		memset(mem, 0, sizeof(Element));
		Element *n = memnew_placement(mem, Element(p_value));
		n->data = _data;
		return n;
	}

	void _free_data() {
		memdelete_allocator<_Data, A>(_data);
		_data = nullptr;
	}

	// Merges two sorted, null-terminated chains. An element of p_b is taken
	// only when strictly smaller, so equal elements keep their order.
	template <typename C>
	static void _merge(Element *p_a, Element *p_b, Element *&r_head, Element *&r_tail, const C &p_less) {
		Element *head;
		if (p_less(p_b->value, p_a->value)) {
			head = p_b;
			p_b = p_b->next_ptr;
		} else {
			head = p_a;
			p_a = p_a->next_ptr;
		}
		head->prev_ptr = nullptr;
		Element *tail = head;

		while (p_a && p_b) {
			Element *taken;
			if (p_less(p_b->value, p_a->value)) {
				taken = p_b;
				p_b = p_b->next_ptr;
			} else {
				taken = p_a;
				p_a = p_a->next_ptr;
			}
			tail->next_ptr = taken;
			taken->prev_ptr = tail;
			tail = taken;
		}

		Element *rest = p_a ? p_a : p_b;
		tail->next_ptr = rest;
		if (rest) {
			rest->prev_ptr = tail;
			while (tail->next_ptr) {
				tail = tail->next_ptr;
			}
		}
		r_head = head;
		r_tail = tail;
	}

	// Recursive merge sort of a null-terminated chain; the first half takes
	// the extra element when the count is odd.
	template <typename C>
	static void _merge_sort(Element *p_head, Element *&r_head, Element *&r_tail, const C &p_less) {
		if (!p_head->next_ptr) {
			p_head->prev_ptr = nullptr;
			r_head = p_head;
			r_tail = p_head;
			return;
		}

		Element *slow = p_head;
		Element *fast = p_head->next_ptr;
		while (fast && fast->next_ptr) {
			slow = slow->next_ptr;
			fast = fast->next_ptr->next_ptr;
		}
		Element *second = slow->next_ptr;
		slow->next_ptr = nullptr;
		second->prev_ptr = nullptr;

		Element *a_head, *a_tail, *b_head, *b_tail;
		_merge_sort(p_head, a_head, a_tail, p_less);
		_merge_sort(second, b_head, b_tail, p_less);
		_merge(a_head, b_head, r_head, r_tail, p_less);
	}

	template <typename C>
	void _sort(const C &p_less) {
		if (size() < 2) {
			return;
		}

		// A sorted prefix is kept as one run and merged once with the rest.
		Element *run_end = _data->first;
		while (run_end->next_ptr && !p_less(run_end->next_ptr->value, run_end->value)) {
			run_end = run_end->next_ptr;
		}
		if (!run_end->next_ptr) {
			return;
		}

		Element *outer_prev = _data->first->prev_ptr;
		Element *outer_next = _data->last->next_ptr;
		_data->first->prev_ptr = nullptr;
		_data->last->next_ptr = nullptr;

		Element *rest = run_end->next_ptr;
		run_end->next_ptr = nullptr;
		rest->prev_ptr = nullptr;

		Element *rest_head, *rest_tail;
		_merge_sort(rest, rest_head, rest_tail, p_less);

		Element *head, *tail;
		_merge(_data->first, rest_head, head, tail, p_less);

		head->prev_ptr = outer_prev;
		tail->next_ptr = outer_next;
		_data->first = head;
		_data->last = tail;
	}

public:
	_FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }
	_FORCE_INLINE_ bool is_empty() const { return size() == 0; }

	_FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }
	_FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }

	Element *push_back(const T &p_value) {
		_ensure_data();
		Element *n = _new_element(p_value);
		n->next_ptr = nullptr;
		n->prev_ptr = _data->last;
		if (_data->last) {
			_data->last->next_ptr = n;
		}
		_data->last = n;
		if (!_data->first) {
			_data->first = n;
		}
		_data->size_cache++;
		return n;
	}

	Element *push_front(const T &p_value) {
		_ensure_data();
		Element *n = _new_element(p_value);
		n->next_ptr = _data->first;
		n->prev_ptr = nullptr;
		if (_data->first) {
			_data->first->prev_ptr = n;
		}
		_data->first = n;
		if (!_data->last) {
			_data->last = n;
		}
		_data->size_cache++;
		return n;
	}

	void move_to_front(Element *p_I) {
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->prev_ptr) {
			return;
		}

		if (_data->last == p_I) {
			_data->last = p_I->prev_ptr;
		}
		p_I->prev_ptr->next_ptr = p_I->next_ptr;
		if (p_I->next_ptr) {
			p_I->next_ptr->prev_ptr = p_I->prev_ptr;
		}

		_data->first->prev_ptr = p_I;
		p_I->next_ptr = _data->first;
		p_I->prev_ptr = nullptr;
		_data->first = p_I;
	}

	// False for a null handle or an empty list; a handle of another list is
	// reported by the list data and leaves both lists unchanged.
	bool erase(const Element *p_I) {
		if (_data && p_I) {
			const bool ret = _data->erase(p_I);
			if (_data->size_cache == 0) {
				_free_data();
			}
			return ret;
		}
		return false;
	}

	void clear() {
		while (_data && _data->first) {
			erase(_data->first);
		}
	}

	// Stable ascending sort; elements are relinked in place, never copied.
	void sort() { _sort(_DefaultComparator<T>()); }

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

	List() = default;

	List(const List &p_list) {
		for (const Element *it = p_list.front(); it; it = it->next()) {
			push_back(it->get());
		}
	}

	List(List &&p_list) :
			_data(p_list._data) {
		p_list._data = nullptr;
	}

	List &operator=(const List &p_list) {
		if (this != &p_list) {
			clear();
			for (const Element *it = p_list.front(); it; it = it->next()) {
				push_back(it->get());
			}
		}
		return *this;
	}

	List &operator=(List &&p_list) {
		if (this != &p_list) {
			clear();
			_data = p_list._data;
			p_list._data = nullptr;
		}
		return *this;
	}

	~List() {
		clear();
		if (_data) {
			ERR_FAIL_COND(_data->size_cache);
			_free_data();
		}
	}
};
