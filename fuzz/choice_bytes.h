#pragma once
// The bytes that steer a fuzz target's steps: handed out from the input's end backwards
// (its first bytes are the file header, which the fuzzer varies least), wrapping around.

#include <cstddef>
#include <cstdint>

namespace tessary::fuzz {

class ChoiceBytes {
public:
    ChoiceBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned next() {
        if (size_ == 0) {
            return 0;
        }
        const unsigned b = data_[size_ - 1 - (used_ % size_)];
        ++used_;
        return b;
    }
    unsigned next16() {
        const unsigned hi = next();
        return (hi << 8) | next();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

}  // namespace tessary::fuzz
