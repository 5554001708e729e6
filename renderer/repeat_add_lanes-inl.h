// RepeatAdd (float_steps.cpp) in every lane of a float vector: the float
// that `count` rounded additions of a step give, for counts far too long to
// add one by one (a span of a thousand columns crossing binades). Included
// once per target by a file that foreach_target.h compiles for each (hence
// the guard, which Highway's toggle reopens for every target).
#if defined(TEXMAP_RENDERER_REPEAT_ADD_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TEXMAP_RENDERER_REPEAT_ADD_LANES_INL_H_
#undef TEXMAP_RENDERER_REPEAT_ADD_LANES_INL_H_
#else
#define TEXMAP_RENDERER_REPEAT_ADD_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();

namespace texmap {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// floor(room / c) for whole numbers 0 <= room < 2^26 and 1 <= c < 2^27 in
// int32 lanes, from float divisions and two corrections:
// 1. Converting room and c to float and dividing rounds three times, each
//    by at most 2^-24 relatively: q0 = trunc of the float quotient lies
//    within 3.1 × 2^-24 × 2^26 + 1 < 14 of room / c. So |r0| = |room - q0 c|
//    < 14 c < 2^31, and q0 c < room + 14 c < 2^31: both exact in int32.
// 2. r0 / c lies in (-14, 14); its float quotient is off by less than
//    14 × 3.1 × 2^-24 < 2^-18, so truncated toward zero it is within 1 of
//    floor(r0 / c). Hence q1 = q0 + trunc(r0 / c) lies in {q - 1, q, q + 1}
//    for q = floor(room / c) = q0 + floor(r0 / c), and r1 = room - q1 c in
//    [-c, 2c), again exact.
// 3. q = q1 - 1 where r1 < 0, q1 + 1 where r1 >= c, else q1.
template <class DI>
HWY_INLINE hn::Vec<DI> FloorQuotient(DI di, hn::Vec<DI> room, hn::Vec<DI> c) {
    const hn::Rebind<float, DI> df;
    const auto cf = hn::ConvertTo(df, c);
    const auto q0 = hn::ConvertTo(di, hn::Div(hn::ConvertTo(df, room), cf));
    const auto r0 = hn::Sub(room, hn::Mul(q0, c));
    const auto q1 = hn::Add(q0, hn::ConvertTo(di, hn::Div(hn::ConvertTo(df, r0), cf)));
    const auto r1 = hn::Sub(room, hn::Mul(q1, c));
    const auto one = hn::Set(di, 1);
    const auto down = hn::IfThenElseZero(hn::Lt(r1, hn::Zero(di)), one);
    const auto up = hn::IfThenElseZero(hn::Not(hn::Lt(r1, c)), one);
    return hn::Add(hn::Sub(q1, down), up);
}

// The end of a turn, the same in both forms below: x becomes `stepped`
// (x after t uniform steps) where the lanes took them, then the addition
// that leaves the region (after all the uniform steps, or in place of
// them) is a real one. A sum equal to x is a fixed point, an infinity
// stays itself.
template <class DF, class V = hn::Vec<DF>, class VI = hn::Vec<hn::RebindToSigned<DF>>,
          class MI = hn::Mask<hn::RebindToSigned<DF>>>
HWY_INLINE void EndTurn(DF df, V& x, V d, VI& count, MI& done, MI uniform, VI t, VI steps, V stepped) {
    const hn::RebindToSigned<DF> di;
    const auto zero = hn::Zero(di);
    x = hn::IfThenElse(hn::RebindMask(df, uniform), stepped, x);
    count = hn::IfThenElse(uniform, hn::Sub(count, t), count);
    const auto leave = hn::AndNot(hn::Or(done, hn::And(uniform, hn::Lt(t, steps))), hn::Gt(count, zero));
    const auto next = hn::Add(x, d);
    done = hn::Or(done, hn::And(leave, hn::Eq(hn::BitCast(di, next), hn::BitCast(di, x))));
    x = hn::IfThenElse(hn::RebindMask(df, leave), next, x);
    count = hn::IfThenElse(leave, hn::Sub(count, hn::Set(di, 1)), count);
    done = hn::Or(done, hn::Not(hn::Gt(count, zero)));
    done = hn::Or(done, hn::And(leave, hn::RebindMask(di, hn::IsInf(x))));
}

// One turn of RepeatAddUpward's walk in every lane, for finite x, finite
// d > 0 and count >= 0 (int32, the additions still to make), as the scalar
// walk's turn: UpwardSteps read off the bit patterns, then the uniform
// steps as one product, then the addition that leaves the region. Lanes
// that are done (a fixed point, an infinity, no count left) keep their
// value. The integers are those of UpwardSteps, case for case, in int32
// (every one below 2^27 in magnitude there); change the two together.
template <class DF, class VI = hn::Vec<hn::RebindToSigned<DF>>, class MI = hn::Mask<hn::RebindToSigned<DF>>>
HWY_INLINE void RepeatAddUpwardTurn(DF df, hn::Vec<DF>& x, hn::Vec<DF> d, VI dSignificand, VI dUnit, VI& count,
                                    MI& done) {
    const hn::RebindToSigned<DF> di;
    const auto zero = hn::Zero(di);
    const auto one = hn::Set(di, 1);
    const auto two = hn::Set(di, 2);
    const auto mantissaMask = hn::Set(di, 0x7fffff);
    const auto hidden = hn::Set(di, 0x800000);
    const auto bits = hn::BitCast(di, x);
    const auto negative = hn::Lt(bits, zero);
    const auto exponent = hn::And(hn::ShiftRight<23>(bits), hn::Set(di, 0xff));
    const auto mantissa = hn::And(bits, mantissaMask);
    const auto significand = hn::Or(mantissa, hidden);
    // x >= 2^-125; else |x| <= 2^-125 (spacing 2^-149); else x = -2^E; else x < -2^-125.
    const auto upperNormal = hn::AndNot(negative, hn::Not(hn::Lt(exponent, two)));
    const auto lowest = hn::AndNot(upperNormal, hn::Or(hn::Lt(exponent, two),
                                                       hn::And(hn::Eq(exponent, two), hn::Eq(mantissa, zero))));
    const auto negativePower = hn::AndNot(hn::Or(upperNormal, lowest), hn::Eq(mantissa, zero));
    const auto magnitude = hn::And(bits, hn::Set(di, 0x7fffffff));
    VI unit = hn::Sub(exponent, hn::Set(di, 150));
    unit = hn::IfThenElse(lowest, hn::Set(di, -149), unit);
    unit = hn::IfThenElse(negativePower, hn::Sub(exponent, hn::Set(di, 151)), unit);
    VI a = hn::IfThenElse(upperNormal, significand, hn::Neg(significand));
    a = hn::IfThenElse(lowest, hn::IfThenElse(negative, hn::Neg(magnitude), magnitude), a);
    a = hn::IfThenElse(negativePower, hn::Set(di, -(1 << 24)), a);
    VI top = hn::IfThenElse(upperNormal,
                            hn::IfThenElse(hn::Eq(exponent, hn::Set(di, 254)), hn::Set(di, (1 << 24) - 1),
                                           hn::Set(di, 1 << 24)),
                            hn::Set(di, -(1 << 23)));
    top = hn::IfThenElse(lowest, hn::Set(di, 1 << 24), top);

    // d / u = m + rest / 2^shift.
    const auto shift = hn::Sub(unit, dUnit);
    const auto left = hn::Not(hn::Gt(shift, zero));
    const auto leftShift = hn::Min(hn::Max(hn::Neg(shift), zero), hn::Set(di, 3));
    const auto rightShift = hn::Min(hn::Max(shift, zero), hn::Set(di, 25));
    const auto mLeft = hn::Shl(dSignificand, leftShift);
    const auto m = hn::IfThenElse(left, mLeft, hn::Shr(dSignificand, rightShift));
    const auto rest = hn::And(dSignificand, hn::Sub(hn::Shl(one, rightShift), one));
    const auto half = hn::ShiftRight<1>(hn::Shl(one, rightShift));  // 0 where left
    // A step of 2^26 ulps or more leaves at once; one below a quarter ulp is a fixed point.
    const auto tooLarge = hn::And(left, hn::Or(hn::Gt(hn::Neg(shift), hn::Set(di, 3)),
                                               hn::Not(hn::Lt(mLeft, hn::Set(di, 1 << 26)))));
    const auto tooSmall = hn::AndNot(left, hn::Gt(shift, hn::Set(di, 25)));
    const auto tie = hn::AndNot(hn::Eq(half, zero), hn::Eq(rest, half));
    const auto c = hn::IfThenElse(tie, hn::Add(m, hn::And(m, one)),
                                  hn::IfThenElse(hn::Gt(rest, half), hn::Add(m, one), m));
    const auto oddTie = hn::And(tie, hn::Eq(hn::And(a, one), one));
    const auto room = hn::Sub(hn::Sub(top, a), hn::IfThenElse(hn::Eq(rest, zero), m, hn::Add(m, one)));
    // In UpwardSteps' order: none (a real addition first), a fixed point, or steps.
    const auto none = hn::Or(tooLarge, hn::AndNot(tooSmall, hn::Or(oddTie, hn::AndNot(hn::Eq(c, zero),
                                                                                         hn::Lt(room, zero)))));
    const auto fixed = hn::AndNot(tooLarge, hn::Or(tooSmall, hn::AndNot(oddTie, hn::Eq(c, zero))));
    done = hn::Or(done, fixed);
    const auto uniform = hn::Not(hn::Or(done, none));

    // The uniform steps: (a + t c) 2^unit, t = min(steps, count), exact (float_steps.cpp).
    const auto safeC = hn::IfThenElse(uniform, c, one);
    const auto steps = hn::Add(FloorQuotient(di, hn::IfThenElseZero(uniform, room), safeC), one);
    const auto t = hn::Min(steps, count);
    const auto units = hn::Add(a, hn::Mul(hn::IfThenElseZero(uniform, t), safeC));
    // 2^unit, unit in [-149, 104]: a normal float's bits, or a subnormal's.
    const auto normalScale = hn::ShiftLeft<23>(hn::Max(hn::Add(unit, hn::Set(di, 127)), one));
    const auto subnormalScale = hn::Shl(one, hn::Max(hn::Add(unit, hn::Set(di, 149)), zero));
    const auto scale = hn::BitCast(df, hn::IfThenElse(hn::Lt(unit, hn::Set(di, -126)), subnormalScale, normalScale));
    EndTurn(df, x, d, count, done, uniform, t, steps, hn::Mul(hn::ConvertTo(df, units), scale));
}

// The same turn where every lane still walking has x in [2^-103, 2^127)
// (exponent field 24 to 253) and a normal d whose last bit lies 1 to 25
// places below x's spacing (1 <= shift <= 25): UpwardSteps' first case,
// its step split with a fraction, below the top binade. There:
// 1. unit >= -126, so 2^unit is a normal float; top = 2^24; a >= 2^23;
//    half = 2^(shift - 1) > 0, and neither `tooLarge` nor `tooSmall` holds.
// 2. m = dSignificand >> shift < 2^23, so c <= m + 1 <= 2^23, and
//    room <= top - a - m <= 2^23: both are exact floats.
// 3. Their float quotient, truncated, is floor(room / c): the quotient is
//    an integer K, or lies at least 1 / c below K + 1 with K its integer
//    part, while one rounding moves it by at most (room / c) 2^-24 < 1 / c.
// Every other step is the general turn's, on the same integers; change the
// two together.
template <class DF, class VI = hn::Vec<hn::RebindToSigned<DF>>, class MI = hn::Mask<hn::RebindToSigned<DF>>>
HWY_INLINE void RepeatAddUpwardTurnInBinade(DF df, hn::Vec<DF>& x, hn::Vec<DF> d, VI dSignificand, VI dUnit,
                                            VI& count, MI& done) {
    const hn::RebindToSigned<DF> di;
    const auto zero = hn::Zero(di);
    const auto one = hn::Set(di, 1);
    const auto bits = hn::BitCast(di, x);
    const auto exponent = hn::ShiftRight<23>(bits);  // x > 0
    const auto a = hn::Or(hn::And(bits, hn::Set(di, 0x7fffff)), hn::Set(di, 0x800000));
    const auto unit = hn::Sub(exponent, hn::Set(di, 150));
    // (Clamped for the lanes that are done, whose x is anything.)
    const auto shift = hn::Min(hn::Max(hn::Sub(unit, dUnit), one), hn::Set(di, 25));
    const auto m = hn::Shr(dSignificand, shift);
    const auto rest = hn::And(dSignificand, hn::Sub(hn::Shl(one, shift), one));
    const auto half = hn::Shl(one, hn::Sub(shift, one));
    const auto tie = hn::Eq(rest, half);
    const auto c = hn::IfThenElse(tie, hn::Add(m, hn::And(m, one)), hn::IfThenElse(hn::Gt(rest, half), hn::Add(m, one), m));
    const auto oddTie = hn::And(tie, hn::Eq(hn::And(a, one), one));
    const auto room = hn::Sub(hn::Sub(hn::Set(di, 1 << 24), a), hn::IfThenElse(hn::Eq(rest, zero), m, hn::Add(m, one)));
    const auto none = hn::Or(oddTie, hn::AndNot(hn::Eq(c, zero), hn::Lt(room, zero)));
    const auto fixed = hn::AndNot(oddTie, hn::Eq(c, zero));
    done = hn::Or(done, fixed);
    const auto uniform = hn::Not(hn::Or(done, none));

    const auto safeC = hn::IfThenElse(uniform, c, one);
    const auto quotient = hn::Div(hn::ConvertTo(df, hn::IfThenElseZero(uniform, room)), hn::ConvertTo(df, safeC));
    const auto steps = hn::Add(hn::ConvertTo(di, quotient), one);
    const auto t = hn::Min(steps, count);
    const auto units = hn::Add(a, hn::Mul(hn::IfThenElseZero(uniform, t), safeC));
    const auto scale = hn::BitCast(df, hn::ShiftLeft<23>(hn::Add(unit, hn::Set(di, 127))));
    EndTurn(df, x, d, count, done, uniform, t, steps, hn::Mul(hn::ConvertTo(df, units), scale));
}

// The walk of RepeatAddUpward for every lane at once, for finite x, finite
// d > 0 and count >= 0: a turn per region, each lane through one region a
// turn, until every lane is done: as many turns as the regions the lane
// passing most of them passes, each at most three times (float_steps.cpp).
// A turn whose lanes all lie in the common case takes the shorter turn.
template <class DF>
HWY_INLINE hn::Vec<DF> RepeatAddUpwardLanes(DF df, hn::Vec<DF> x, hn::Vec<DF> d, hn::Vec<hn::RebindToSigned<DF>> count) {
    const hn::RebindToSigned<DF> di;
    const auto zero = hn::Zero(di);
    // d's significand and the exponent of its last bit, the same every turn.
    const auto dBits = hn::BitCast(di, d);
    const auto dExponent = hn::And(hn::ShiftRight<23>(dBits), hn::Set(di, 0xff));
    const auto dNormal = hn::Gt(dExponent, zero);
    const auto dSignificand = hn::Or(hn::And(dBits, hn::Set(di, 0x7fffff)), hn::IfThenElseZero(dNormal, hn::Set(di, 0x800000)));
    const auto dUnit = hn::IfThenElse(dNormal, hn::Sub(dExponent, hn::Set(di, 150)), hn::Set(di, -149));
    auto done = hn::Not(hn::Gt(count, zero));
    while (!hn::AllTrue(di, done)) {
        const auto bits = hn::BitCast(di, x);
        const auto exponent = hn::ShiftRight<23>(bits);  // the sign bit too: negative x fails the tests
        const auto shift = hn::Sub(hn::Sub(exponent, hn::Set(di, 150)), dUnit);
        const auto common = hn::And(hn::And(hn::Gt(exponent, hn::Set(di, 23)), hn::Lt(exponent, hn::Set(di, 254))),
                                    hn::And(dNormal, hn::And(hn::Gt(shift, zero), hn::Lt(shift, hn::Set(di, 26)))));
        if (hn::AllTrue(di, hn::Or(done, common))) {
            RepeatAddUpwardTurnInBinade(df, x, d, dSignificand, dUnit, count, done);
        } else {
            RepeatAddUpwardTurn(df, x, d, dSignificand, dUnit, count, done);
        }
    }
    return x;
}

// RepeatAdd(x, d, count) in every lane (count: int32 lanes >= 0), bit for
// bit: the same special cases, the mirror image for a negative step, and +0
// for a zero reached by additions.
template <class DF>
HWY_INLINE hn::Vec<DF> RepeatAddLanesExactly(DF df, hn::Vec<DF> x, hn::Vec<DF> d,
                                             hn::Vec<hn::RebindToSigned<DF>> count) {
    const hn::RebindToSigned<DF> di;
    const auto zero = hn::Zero(di);
    const auto counted = hn::RebindMask(df, hn::Gt(count, zero));
    // Infinities, NaNs and zero steps settle after at most two additions.
    const auto special = hn::Not(hn::And(hn::And(hn::IsFinite(x), hn::IsFinite(d)), hn::Ne(d, hn::Zero(df))));
    auto settled = x;
    for (int i = 0; i < 3; ++i) {
        const auto more = hn::And(special, hn::RebindMask(df, hn::Gt(count, hn::Set(di, i))));
        settled = hn::IfThenElse(more, hn::Add(settled, d), settled);
    }
    // Rounding to nearest, ties to even, commutes with negation: a negative
    // step is the walk upward from -x, negated.
    const auto sign = hn::And(hn::BitCast(di, d), hn::Set(di, static_cast<int32_t>(0x80000000u)));
    const auto flip = [&](hn::Vec<DF> v) { return hn::BitCast(df, hn::Xor(hn::BitCast(di, v), sign)); };
    const auto walked = flip(RepeatAddUpwardLanes(df, flip(x), flip(d),
                                                  hn::IfThenZeroElse(hn::RebindMask(di, special), count)));
    const auto result = hn::IfThenElse(special, settled, hn::IfThenElse(hn::Eq(walked, hn::Zero(df)), hn::Zero(df), walked));
    return hn::IfThenElse(counted, result, x);
}

}  // namespace HWY_NAMESPACE
}  // namespace texmap

HWY_AFTER_NAMESPACE();

#endif  // TEXMAP_RENDERER_REPEAT_ADD_LANES_INL_H_
