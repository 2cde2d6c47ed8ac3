#pragma once

// Number conversions that cannot overflow. Positions, sizes and times come from scripts and save
// files, which may hold any number; a plain cast of one that the target type cannot hold is
// undefined, so every such conversion goes through here.

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace Utility {

// `value` as a To, held within To's range: a value beyond it, infinities included, gives the
// nearest end. A floating value becomes an integer by truncation toward zero, as a cast does; one
// that is not a number gives the integer 0, or stays not a number in a floating type.
template <class To, class From>
    requires std::is_arithmetic_v<To> && std::is_arithmetic_v<From>
constexpr To SaturateCast(From value) noexcept
{
    using ToLimits = std::numeric_limits<To>;
    if constexpr (std::integral<To> && std::integral<From>) {
        if (std::cmp_less(value, ToLimits::min())) return ToLimits::min();
        if (std::cmp_greater(value, ToLimits::max())) return ToLimits::max();
        return static_cast<To>(value);
    } else if constexpr (std::integral<To>) {
        if (value != value) return 0;
        // 2 to the power of To's value bits, exactly representable in any floating type; the
        // lowest value of a signed To is its negative.
        constexpr From upper = static_cast<From>(ToLimits::max() / 2 + 1) * From{2};
        if (value >= upper) return ToLimits::max();
        if constexpr (std::is_signed_v<To>) {
            if (value < -upper) return ToLimits::min();
        } else {
            if (value <= From{-1}) return 0;
        }
        return static_cast<To>(value);
    } else if constexpr (std::floating_point<From>) {
        if (value != value) return ToLimits::quiet_NaN();
        using Wide = std::common_type_t<From, To>;
        if (static_cast<Wide>(value) > static_cast<Wide>(ToLimits::max())) return ToLimits::max();
        if (static_cast<Wide>(value) < static_cast<Wide>(ToLimits::lowest())) return ToLimits::lowest();
        return static_cast<To>(value);
    } else {
        // Every integer lies within a floating type's range.
        return static_cast<To>(value);
    }
}

// a + b and a - b held within int's range: a position plus a size, or a point less a position.
constexpr int SaturatingAdd(int a, int b) noexcept { return SaturateCast<int>(std::int64_t{a} + b); }
constexpr int SaturatingSub(int a, int b) noexcept { return SaturateCast<int>(std::int64_t{a} - b); }

}  // namespace Utility
