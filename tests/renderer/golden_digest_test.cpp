// Fixed passes held against the digests recorded in golden_digests.inc: the
// outcome, the scan-line table and the frame of every pass, bit for bit, on
// whatever machine and with whatever Extended the renderer is built.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "golden_passes.h"

namespace texmap::test {
namespace {

constexpr uint64_t kRecordedDigests[] = {
#include "golden_digests.inc"
};

std::string Hex(uint64_t value) {
    std::string text = "0x";
    for (int shift = 60; shift >= 0; shift -= 4) text += "0123456789abcdef"[(value >> shift) & 0xf];
    return text;
}

// The published FNV-1a 64 values, and the little-endian order of wider values.
TEST(GoldenDigestTest, DigestIsFnv1aOverLittleEndianBytes) {
    EXPECT_EQ(golden::TDigest().Value(), 0xcbf29ce484222325ULL);
    golden::TDigest a;
    a.Byte('a');
    EXPECT_EQ(a.Value(), 0xaf63dc4c8601ec8cULL);
    golden::TDigest bytes, word;
    for (char c : std::string("foobar")) bytes.Byte(static_cast<uint8_t>(c));
    EXPECT_EQ(bytes.Value(), 0x85944171f73967e8ULL);

    bytes = {};
    for (uint8_t b : {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3f}) bytes.Byte(b);
    word.U32(0x12345678);
    word.Float(1.0f);
    EXPECT_EQ(word.Value(), bytes.Value());
}

// Every value of a row with crossings and every pixel counts; what a row at
// State 0 still holds from an earlier pass does not.
TEST_F(RendererTest, DigestCoversTheOutcomeTheRowsWithCrossingsAndThePixels) {
    DrawPolygon(kDefaultCorners, 2, rmAffine, nullptr);
    const uint64_t drawn = golden::DigestOfPass(golden::TOutcome::Drawn);
    EXPECT_NE(golden::DigestOfPass(golden::TOutcome::Overflow), drawn);

    ScanLines[104].LeftIZ = std::nextafter(ScanLines[104].LeftIZ, 1.0f);
    EXPECT_NE(golden::DigestOfPass(golden::TOutcome::Drawn), drawn);
    ScanLines[104].LeftIZ = std::nextafter(ScanLines[104].LeftIZ, 0.0f);
    ++ScanLines[200].XRight;
    EXPECT_NE(golden::DigestOfPass(golden::TOutcome::Drawn), drawn);
    --ScanLines[200].XRight;
    EXPECT_EQ(golden::DigestOfPass(golden::TOutcome::Drawn), drawn);

    ScanLines[0].State = 0;
    const uint64_t withoutRow0 = golden::DigestOfPass(golden::TOutcome::Drawn);
    EXPECT_NE(withoutRow0, drawn);
    ScanLines[0].XLeft = 12345;
    ScanLines[0].RightVZ = -1;
    EXPECT_EQ(golden::DigestOfPass(golden::TOutcome::Drawn), withoutRow0);

    BackBuffer->SetPixel(399, 288, 1);
    EXPECT_NE(golden::DigestOfPass(golden::TOutcome::Drawn), withoutRow0);
}

const std::vector<golden::TPass>& Passes() {
    static const std::vector<golden::TPass> passes = golden::Passes();
    return passes;
}

TEST(GoldenDigestTest, OneRecordedDigestPerPass) {
    EXPECT_EQ(Passes().size(), std::size(kRecordedDigests))
        << "golden_digests.inc does not match the passes of golden_passes.h";
}

// One test per pass, so that a run split into shards shares the table out.
class GoldenPassTest : public RendererTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(GoldenPassTest, GivesItsRecordedDigest) {
    const size_t i = GetParam();
    const golden::TPass& pass = Passes()[i];
    SCOPED_TRACE(pass.Name);
    ASSERT_LT(i, std::size(kRecordedDigests)) << "no recorded digest";
    const golden::TResult result = golden::RunPass(pass);
    EXPECT_TRUE(result.Digest == kRecordedDigests[i])
        << "digest " << Hex(result.Digest) << " (" << golden::OutcomeName(result.Outcome) << "), recorded "
        << Hex(kRecordedDigests[i]);
}

// The pass's place in the table and its name in letters, digits and underscores.
std::string PassTestName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name = std::to_string(info.param);
    name.insert(0, name.size() < 3 ? 3 - name.size() : 0, '0');
    bool gap = true;
    for (char c : Passes()[info.param].Name) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            if (gap) name += '_';
            name += c;
        }
        gap = !word;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenPassTest, ::testing::Range(size_t{0}, Passes().size()), PassTestName);

}  // namespace
}  // namespace texmap::test
