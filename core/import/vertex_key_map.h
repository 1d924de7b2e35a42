// Map from a vertex key (position index, texture index + 1) to an output vertex index.
#pragma once

#include <cstdint>
#include <vector>

namespace meshImport {

class VertexKeyMap {
public:
    static constexpr uint32_t kNone = UINT32_MAX;  // value of a slot that was just inserted

    // Makes room for one more position index.
    void AddPosition() { first_.push_back({}); }

    // The value slot of (position, texture + 1), inserted with kNone when the pair is new. The
    // position must have been added. The first pair of a position is held beside the position,
    // so faces that walk the position list in order touch memory in order; further texture
    // coordinates of the same position go to a hash map.
    uint32_t* FindOrInsert(uint32_t position, uint32_t texture) {
        First& f = first_[position];
        if (f.value == kNone || f.texture == texture) {
            f.texture = texture;
            return &f.value;
        }
        return others_.FindOrInsert(uint64_t(position) << 32 | texture);
    }

private:
    struct First {
        uint32_t texture = 0;
        uint32_t value = kNone;
    };

    // Open addressing over 64-bit keys; the all-ones key marks an empty slot (a real key never
    // has it, since a position index is below 2^32 - 1).
    class HashMap {
    public:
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

    std::vector<First> first_;
    HashMap others_;
};

}  // namespace meshImport
