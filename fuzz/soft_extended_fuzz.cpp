// TSoftExtended against the x87's long double on arbitrary operands. The
// input is a sequence of steps; each picks an operation, a slot for its
// result and two operands, each either fresh from the input (a float,
// double, int32 or int64 bit pattern, or a raw sign, exponent and 64-bit
// significand) or an earlier result from one of eight slots. Every fresh
// operand, every result the x87 gives in the promised range, their
// conversions and the comparisons of the two operands must agree to the
// last bit; any difference prints the operands and aborts.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soft_extended.h"
#include "soft_extended_check.h"

#if LDBL_MANT_DIG == 64

namespace {

using texmap::TSoftExtended;
using namespace texmap::test;

// Reads the input front to back; past its end every byte is 0.
class TInput {
public:
    TInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return size_ == 0; }

    template <class T>
    T Take() {
        unsigned char bytes[sizeof(T)] = {};
        const size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        if (n != 0) std::memcpy(bytes, data_, n);
        data_ += n;
        size_ -= n;
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

struct TOperand {
    TSoftExtended soft;
    long double x87;
};

[[noreturn]] void Fail(const std::string& what, const TOperand& a, const TOperand& b, const std::string& difference) {
    std::fprintf(stderr, "soft_extended_fuzz: %s of %s (%s) and %s (%s): %s\n", what.c_str(), Describe(a.soft).c_str(),
                 DescribeX87(a.x87).c_str(), Describe(b.soft).c_str(), DescribeX87(b.x87).c_str(), difference.c_str());
    std::abort();
}

template <class T>
TOperand Built(T value) {
    const TOperand operand{TSoftExtended(value), static_cast<long double>(value)};
    const std::string difference = DifferenceFromX87(operand.soft, operand.x87);
    if (!difference.empty()) Fail("conversion", operand, operand, difference);
    return operand;
}

TOperand Operand(TInput& input, const TOperand (&slots)[8]) {
    const uint8_t kind = input.Take<uint8_t>();
    switch (kind % 6) {
    case 0: return Built(input.Take<float>());
    case 1: return Built(input.Take<double>());
    case 2: return Built(input.Take<int32_t>());
    case 3: return Built(input.Take<int64_t>());
    case 4: {
        // Any exponent an int16_t holds, the range ends and beyond them.
        const int16_t exponent = input.Take<int16_t>();
        const uint64_t significand = input.Take<uint64_t>();
        const TSoftExtended soft = TSoftExtended::FromParts((kind / 6) % 2 != 0, exponent, significand);
        return {soft, ToX87(soft)};
    }
    default: return slots[(kind >> 3) & 7];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInput input(data, size);
    constexpr double starts[8] = {1, -1, 3, 0.1, 0, 7, 0x1p-1074, -1e300};
    TOperand slots[8];
    for (int i = 0; i < 8; ++i) slots[i] = {starts[i], static_cast<long double>(starts[i])};
    while (!input.Empty()) {
        const uint8_t step = input.Take<uint8_t>();
        const TOperand a = Operand(input, slots);
        const TOperand b = Operand(input, slots);
        TOperand result{};
        const char* name = "";
        switch (step & 3) {
        case 0: result = {a.soft + b.soft, a.x87 + b.x87}, name = "+"; break;
        case 1: result = {a.soft - b.soft, a.x87 - b.x87}, name = "-"; break;
        case 2: result = {a.soft * b.soft, a.x87 * b.x87}, name = "*"; break;
        default: result = {a.soft / b.soft, a.x87 / b.x87}, name = "/"; break;
        }
        const std::string comparison = ComparisonDifference(a.soft, b.soft, a.x87, b.x87);
        if (!comparison.empty()) Fail("comparison", a, b, comparison);
        // Outside the promised range the two may part; such a result is
        // neither checked nor kept.
        if (!Promised(result.x87)) continue;
        const std::string difference = DifferenceFromX87(result.soft, result.x87);
        if (!difference.empty()) Fail(name, a, b, difference);
        slots[(step >> 2) & 7] = result;
    }
    return 0;
}

#else

// Without the x87 format there is nothing to compare against.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }

#endif
