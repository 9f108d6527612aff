// Visited sets and state numberings of the breadth-first searches: bitmaps and arrays over dense state
// numbers where a chapter allows them, open-addressing tables keyed by the raw states otherwise.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Qiluan::Core {

// Visited raw states of a search: open addressing over the 64-bit keys alone.
class StateSet {
public:
    explicit StateSet(size_t initialCapacity = 4096) { Reset(initialCapacity); }

    // True when `key` was not yet in the set (it is now).
    bool Insert(uint64_t key) {
        if ((_count + 1) * 2 > _keys.size()) {
            Grow();
        }
        size_t slot = SlotOf(key);
        while (true) {
            uint64_t& k = _keys[slot];
            if (k == EmptyKey) {
                k = key;
                ++_count;
                return true;
            }
            if (k == key) {
                return false;
            }
            slot = (slot + 1) & _mask;
        }
    }

    void Prefetch(uint64_t key) const { __builtin_prefetch(&_keys[SlotOf(key)]); }
    size_t Size() const { return _count; }

private:
    static constexpr uint64_t EmptyKey = UINT64_MAX;

    void Reset(size_t capacity) {
        size_t size = 16;
        int shift = 60;
        while (size < capacity * 2) {
            size *= 2;
            --shift;
        }
        _keys.assign(size, EmptyKey);
        _mask = size - 1;
        _shift = shift;
        _count = 0;
    }

    size_t SlotOf(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> _shift) & _mask;
    }

    void Grow() {
        std::vector<uint64_t> old = std::move(_keys);
        Reset(old.size());
        for (const uint64_t k : old) {
            if (k != EmptyKey) {
                Insert(k);
            }
        }
    }

    std::vector<uint64_t> _keys;
    size_t _mask = 0;
    int _shift = 60;
    size_t _count = 0;
};

// State -> dense index split by mechanism configuration: one small table per configuration index, keyed
// by the low 24 bits (player, toggles, altars). Slots take 8 bytes, and a walk never
// leaves its configuration, so most probes land in one small, cache-resident table.
class PartitionedStateIndex {
public:
    static constexpr uint32_t NotFound = UINT32_MAX;

    // The index of `state` in configuration `config` (>= 0), inserting it with `index` when absent.
    uint32_t FindOrInsert(int32_t config, uint64_t state, uint32_t index) {
        Part& part = PartOf(config);
        if ((part.Count + 1) * 2 > part.Slots.size()) {
            Grow(part);
        }
        const uint32_t key = static_cast<uint32_t>(state & 0xFFFFFFu);
        for (size_t slot = SlotOf(part, key);; slot = (slot + 1) & part.Mask) {
            Slot& s = part.Slots[slot];
            if (s.Key == EmptyKey) {
                s = {key, index};
                ++part.Count;
                return index;
            }
            if (s.Key == key) {
                return s.Value;
            }
        }
    }

    // Hints the slot of `state` into the cache ahead of a FindOrInsert.
    void Prefetch(int32_t config, uint64_t state) const {
        const size_t i = static_cast<size_t>(config);
        if (i < _parts.size() && !_parts[i].Slots.empty()) {
            const Part& part = _parts[i];
            __builtin_prefetch(&part.Slots[SlotOf(part, static_cast<uint32_t>(state & 0xFFFFFFu))]);
        }
    }

    // NotFound for an unknown state or a negative configuration.
    uint32_t Find(int32_t config, uint64_t state) const {
        if (config < 0 || static_cast<size_t>(config) >= _parts.size()) {
            return NotFound;
        }
        const Part& part = _parts[static_cast<size_t>(config)];
        if (part.Slots.empty()) {
            return NotFound;
        }
        const uint32_t key = static_cast<uint32_t>(state & 0xFFFFFFu);
        for (size_t slot = SlotOf(part, key);; slot = (slot + 1) & part.Mask) {
            const Slot& s = part.Slots[slot];
            if (s.Key == key) {
                return s.Value;
            }
            if (s.Key == EmptyKey) {
                return NotFound;
            }
        }
    }

private:
    static constexpr uint32_t EmptyKey = UINT32_MAX; // never a 24-bit key

    struct Slot {
        uint32_t Key;
        uint32_t Value;
    };
    struct Part {
        std::vector<Slot> Slots;
        size_t Mask = 0;
        size_t Count = 0;
    };

    Part& PartOf(int32_t config) {
        const size_t i = static_cast<size_t>(config);
        if (i >= _parts.size()) {
            _parts.resize(i + 1 + i / 2);
        }
        Part& part = _parts[i];
        if (part.Slots.empty()) {
            part.Slots.assign(64, Slot{EmptyKey, 0});
            part.Mask = 63;
        }
        return part;
    }

    static size_t SlotOf(const Part& part, uint32_t key) {
        return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 40) & part.Mask;
    }

    static void Grow(Part& part) {
        std::vector<Slot> old = std::move(part.Slots);
        part.Slots.assign(old.size() * 2, Slot{EmptyKey, 0});
        part.Mask = part.Slots.size() - 1;
        for (const Slot& s : old) {
            if (s.Key == EmptyKey) {
                continue;
            }
            size_t slot = SlotOf(part, s.Key);
            while (part.Slots[slot].Key != EmptyKey) {
                slot = (slot + 1) & part.Mask;
            }
            part.Slots[slot] = s;
        }
    }

    std::vector<Part> _parts;
};

// Visited flags over dense state numbers (PuzzleMoveGenerator::DenseKey): one bit per state, growing as
// new configurations appear. A chapter's whole state space fits in a few dozen kilobytes.
class DenseStateSet {
public:
    explicit DenseStateSet(size_t initialKeys) : _words((initialKeys + 63) / 64 + 1, 0) {}

    // True when `key` was not yet in the set (it is now).
    bool Insert(uint64_t key) {
        const size_t word = static_cast<size_t>(key >> 6);
        if (word >= _words.size()) {
            _words.resize(std::max(word + 1, _words.size() * 2), 0);
        }
        const uint64_t bit = uint64_t{1} << (key & 63);
        const bool fresh = (_words[word] & bit) == 0;
        _words[word] |= bit;
        return fresh;
    }

private:
    std::vector<uint64_t> _words;
};

// State numbers over dense state numbers: a flat array, NotFound where no state was numbered yet.
class DenseStateIndex {
public:
    static constexpr uint32_t NotFound = UINT32_MAX;

    explicit DenseStateIndex(size_t initialKeys = 0) : _index(initialKeys, NotFound) {}

    uint32_t FindOrInsert(uint64_t key, uint32_t index) {
        if (key >= _index.size()) {
            _index.resize(std::max(static_cast<size_t>(key) + 1, _index.size() * 2), NotFound);
        }
        uint32_t& slot = _index[static_cast<size_t>(key)];
        if (slot == NotFound) {
            slot = index;
        }
        return slot;
    }

    uint32_t Find(uint64_t key) const {
        return key < _index.size() ? _index[static_cast<size_t>(key)] : NotFound;
    }

    void Prefetch(uint64_t key) const {
        if (key < _index.size()) {
            __builtin_prefetch(&_index[static_cast<size_t>(key)]);
        }
    }

private:
    std::vector<uint32_t> _index;
};

} // namespace Qiluan::Core
