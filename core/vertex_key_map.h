// Open-addressing hash map from a 64-bit vertex key to an output vertex index.
#pragma once

#include <cstdint>
#include <vector>

namespace meshImport {

class VertexKeyMap {
public:
    static constexpr uint32_t kNone = UINT32_MAX;  // value of a slot that was just inserted

    // The value slot of key, inserted with kNone when the key is new.
    // The all-ones key is reserved for empty slots (a real key never has it).
    uint32_t* FindOrInsert(uint64_t key) {
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.key == key) return &s.value;
            if (s.key == kEmpty) {
                s.key = key;
                s.value = kNone;
                ++size_;
                return &s.value;
            }
        }
    }

private:
    static constexpr uint64_t kEmpty = UINT64_MAX;
    struct Slot {
        uint64_t key = kEmpty;
        uint32_t value = kNone;
    };

    static size_t Hash(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }

    void Grow() {
        std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.key == kEmpty) continue;
            size_t i = Hash(s.key) & mask;
            while (slots_[i].key != kEmpty) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;
    size_t size_ = 0;
};

}  // namespace meshImport
