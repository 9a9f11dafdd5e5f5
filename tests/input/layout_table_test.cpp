// Every sector and block layout decodes to exactly the values its bytes encode, channel by
// channel. Each row builds one unit from the layout's byte map with patterned raw values and
// states the channel values those raw values must give.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/sector_encoder.h"
#include "input/decode_layout.h"
#include "input/decoders.h"

namespace vekt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::UnitWriter;

// Runs from -100 to 99, so both signs occur and the value fits 12 bits. Neighbouring samples and
// axes differ: sample 0 gives -100, -93, -86, so a swapped axis or a shifted sample changes the
// result.
int acc_raw(int k, int a) { return (k * 13 + a * 7) % 200 - 100; }
// The axis adds at most 6 and the reading number steps by 10, so no two pairs of reading and axis
// share a value. Reading 2, axis 1 gives 123.
int mag_raw(int i, int a) { return 100 + 10 * i + a * 3; }
// Counts to channel units at 4096 per g, truncated toward zero. A raw -100 at 0.004 with divisor 2
// gives -819.2, stored as -819. The table compares exactly, so rounding instead of truncating
// would fail.
std::int32_t scaled(double raw, double g, double s = 1.0) { return static_cast<std::int32_t>(raw * g / s * 4096.0); }
// 100 counts at 1100 per gauss give 372.36, stored as 372. A negative per_gauss expresses an axis
// the decoder must negate: 103 at -2200 gives -191.
std::int32_t gauss(double raw, double per_gauss) { return static_cast<std::int32_t>(raw / per_gauss * 4096.0); }
// Keller words for reading i: pressure 16384 + 1000 i, temperature 16 x (1424 + i).
int keller_p(int i) { return 16384 + 1000 * i; }
// The factor 16 keeps the low four bits zero; reading 0 is 22784.
int keller_t(int i) { return 16 * (1424 + i); }

// One layout under test. encode writes the raw patterns at their byte positions, and expect states
// the channel values separately from the same patterns, so a decoder that reads the wrong offset,
// axis or byte order disagrees with it.
struct Row {
    std::string name;
    DecodeConfig cfg;
    int unit_bytes;
    int samples;
    // Receives a unit of unit_bytes zeros, so a byte it leaves alone reads as 0.
    std::function<void(UnitWriter&)> encode;
    // Expected value of channel c at sample k, or nullopt-like INT32_MIN for "not checked".
    std::function<std::int32_t(int c, int k)> expect;
    // The channels for which expect is called. A layout's other channels are not compared, except
    // for the copy in channel 49, which the test checks for each row.
    std::vector<int> channels;
};

// No row may expect this value as a real result, because the test would then pass over the sample
// without comparing it.
constexpr std::int32_t kSkip = INT32_MIN;

// The decode configuration that choosing a file of the reader-table family with this flag gives.
DecodeConfig family_config(bool LayoutFlags::*flag, double scale_acc_to_use) {
    // Only the one flag differs from a default InputState. Rows that need a variant set further
    // fields on the returned configuration.
    InputState in;
    in.flags.*flag = true;
    return decode_config_from_layout(in, scale_acc_to_use, false, false);
}

// Common words for the layouts that keep a header in front of the samples. The 3333 in bytes 6-7
// returns in channel 38 of SQA, the 1234 in bytes 8-9 in channel 39 of RWL.
void header(UnitWriter& w) {
    w.be16(6, 3333);
    w.be16(8, 1234);
    w.u8(10, 0x12);
    w.u8(11, 0x34);
}

// The rows are run after this function has returned, so the lambdas must capture by value; a
// captured reference to a local would dangle. In the encoders p walks through the unit in the
// order the bytes are stored, and each increment has to cover the bytes left unwritten too.
std::vector<Row> rows() {
    std::vector<Row> out;
    const double s = 2.0;  // the user's divisor, where a layout applies it

    {  // SQA: 52 samples; magnetometer + analogue after 3, 7, ..., 47; BMP280 after 7, 15, ..., 47
        // The two nullptr entries are filled in below, after the configuration. 52 samples of 7
        // bytes, 12 magnetometer blocks of 8 and 6 pressure blocks of 6 end at byte 508 when
        // started from byte 12.
        Row r{"SQA", {}, 512, 52, nullptr, nullptr, {0, 1, 2, 3, 4, 5, 8, 38, 134}};
        r.cfg.kind = DecoderKind::sqa;
        r.cfg.g_range_coeff = 0.004;
        r.cfg.scale_acc_to_use = s;
        r.encode = [](UnitWriter& w) {
            header(w);
            std::size_t p = 12;
            for (int k = 0; k < 52; ++k) {
                // The values are stored times 16, with the 12 bits at the top of the word, while
                // expect uses the unshifted number. The decoder therefore has to drop the low four
                // bits and keep the sign.
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 16);
                p += 7;
                // The limit keeps a thirteenth reading from being written after sample 51, where
                // the sector has no room for one.
                if ((k + 1) % 4 == 0 && k <= 47) {
                    for (int a = 0; a < 3; ++a) w.be16(p + 2 * a, mag_raw(k / 4, a));
                    w.be16(p + 6, 500 + k);
                    p += 8;
                }
                // Leaves the pressure block zero; the temperature and pressure channels are not in
                // this row's list.
                if ((k + 1) % 8 == 0 && k <= 47) p += 6;
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            // Reading i is stored after sample 4i + 3 and serves samples 4i + 2 to 4i + 5, so
            // samples 6 to 9 get reading 1. Samples 0 and 1 take the first reading, and the cap
            // gives samples 50 and 51 the last one, 11.
            const int i = std::min(std::max(k - 2, 0) / 4, 11);
            switch (c) {
                case 0: case 1: case 2: return scaled(acc_raw(k, c), 0.004, s);
                case 3: case 134: return gauss(mag_raw(i, 0), 1100);
                // The words are stored in the order X, Z, Y: the third goes to channel 4 and the
                // second to channel 5. The second word also has its own scale, 980 counts per
                // gauss instead of 1100.
                case 4: return gauss(mag_raw(i, 2), 1100);
                case 5: return gauss(mag_raw(i, 1), 980);
                // The encoder wrote 500 plus the sample number, and reading i follows sample 4i +
                // 3.
                case 8: return 500 + 3 + 4 * i;
                case 38: return 3333;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    {  // RWL with a Keller sensor: 37 samples of acc (0.012 fixed), magnetometer, tick
        Row r{"RWL Keller", {}, 512, 37, nullptr, nullptr, {0, 2, 3, 5, 6, 7, 39}};
        r.cfg.kind = DecoderKind::rwl;
        r.cfg.keller = true;
        r.cfg.scale_acc_to_use = s;  // not applied in this layout
        r.encode = [](UnitWriter& w) {
            header(w);
            std::size_t p = 12;
            for (int k = 0; k < 37; ++k) {
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 16);
                for (int a = 0; a < 3; ++a) w.be16(p + 6 + 2 * a, mag_raw(k, a));
                // Six bytes of acceleration, six of magnetometer and one left at zero. The two
                // Keller blocks push the samples behind them four bytes further each.
                p += 13;
                if (k == 5 || k == 24) {
                    w.be16(p, keller_p(k));
                    w.be16(p + 2, keller_t(k));
                    p += 4;
                }
            }
        };
        r.expect = [](int c, int k) -> std::int32_t {
            // Each sample takes the nearer reading: sample 14 is 9 away from 5 and 10 from 24,
            // sample 15 the reverse.
            const int reading = k < 15 ? 5 : 24;
            switch (c) {
                // The divisor set in the configuration must not show here: a raw -100 gives -4915,
                // not half of that.
                case 0: case 2: return scaled(acc_raw(k, c), 0.012);
                case 3: return gauss(mag_raw(k, 0), 1100);
                case 5: return gauss(mag_raw(k, 1), 980);
                case 6: return keller_temperature(static_cast<std::uint16_t>(keller_t(reading)));
                // The row sets no sensor range, so this also pins the default of 30 bar. The
                // conversion comes from the decoder's own function; the row checks which words and
                // which reading reach it.
                case 7: return keller_pressure(static_cast<std::uint16_t>(keller_p(reading)), 30);
                case 39: return 1234;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    for (bool motion : {false, true}) {  // DKL and DKA
        const int n = motion ? 23 : 55;
        Row r{motion ? "DKA" : "DKL", {}, 512, n, nullptr, nullptr, {0, 3, 6, 7, 38, 173, 175}};
        r.cfg.kind = DecoderKind::dual_keller;
        r.cfg.dual_keller_mag_acc = motion;
        r.cfg.keller = true;
        r.cfg.keller_sensor_range = 100;
        r.cfg.g_range_coeff = 0.004;
        r.encode = [=](UnitWriter& w) {
            header(w);
            // Samples start at byte 13 in both layouts, one later than in the rows above.
            std::size_t p = 13;
            for (int k = 0; k < n; ++k) {
                if (motion) {
                    for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 16);
                    for (int a = 0; a < 3; ++a) w.be16(p + 7 + 2 * a, mag_raw(k, a));
                    // Moves p from the acceleration to the Keller words, so the four writes below
                    // serve both layouts. A sample takes 13 + 8 = 21 bytes with motion data and 9
                    // without.
                    p += 13;
                }
                w.be16(p, keller_p(k));
                w.be16(p + 2, keller_t(k));
                // The second sensor gets the patterns of k + 1 and k + 2, so mixing up the two
                // sensors, or pressure and temperature, changes the values.
                w.be16(p + 4, keller_p(k + 1));
                w.be16(p + 6, keller_t(k + 2));
                p += motion ? 8 : 9;
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            switch (c) {
                case 0: return motion ? scaled(acc_raw(k, 0), 0.004) : kSkip;
                case 3: return motion ? gauss(mag_raw(k, 0), 1100) : kSkip;
                // DKL reaches pressure words above 16 bits: for k = 50 the pattern is 66384, which
                // the cast reduces to 848. The expectation has to wrap like this to match the two
                // bytes in the unit.
                case 7: return keller_pressure(static_cast<std::uint16_t>(keller_p(k)), 100);
                case 6: return keller_temperature(static_cast<std::uint16_t>(keller_t(k)));
                case 173: return keller_pressure(static_cast<std::uint16_t>(keller_p(k + 1)), 100);
                case 175: return keller_temperature(static_cast<std::uint16_t>(keller_t(k + 2)));
                // header() puts 3333 in bytes 6-7 of this unit as well, but in these layouts it
                // must not arrive in channel 38.
                case 38: return 0;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    {  // FW2: 23 samples, magnetometer (gauss x 512) after 2, 5, ..., 20 held over the three before
        Row r{"FW2", {}, 512, 23, nullptr, nullptr, {1, 3, 4, 5, 6, 7, 8}};
        r.cfg.kind = DecoderKind::flywire2;
        r.cfg.g_range_coeff = 0.004;
        r.encode = [](UnitWriter& w) {
            header(w);
            std::size_t p = 12;
            for (int k = 0; k < 23; ++k) {
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 16);
                // Only the six acceleration bytes of the 19 are written; the other 13 stay zero,
                // which is why channels 6, 7 and 8 are expected to be 0.
                p += 19;
                if (k % 3 == 2 && k <= 20) {
                    for (int a = 0; a < 3; ++a) w.be16(p + 2 * a, mag_raw(k / 3, a));
                    p += 6;
                }
            }
        };
        r.expect = [](int c, int k) -> std::int32_t {
            // Samples 21 and 22 come after the last reading, so the cap gives them reading 6
            // again.
            const int i = std::min(k / 3, 6);
            switch (c) {
                case 1: return scaled(acc_raw(k, 1), 0.004);
                // Scaled by 512 instead of 4096, so gauss() cannot be used: 100 counts give 46,
                // not 372.
                case 3: return static_cast<std::int32_t>(mag_raw(i, 0) / 1100.0 * 512.0);
                case 4: return static_cast<std::int32_t>(mag_raw(i, 2) / 1100.0 * 512.0);
                case 5: return static_cast<std::int32_t>(mag_raw(i, 1) / 980.0 * 512.0);
                case 6: case 7: case 8: return 0;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    for (bool pebble : {false, true}) {  // SPA: 38 samples; pebble: 16-bit, X/Y swapped and negated
        Row r{pebble ? "SPA pebble" : "SPA", {}, 512, 38, nullptr, nullptr, {0, 1, 2, 3, 4, 5, 129}};
        r.cfg.kind = pebble ? DecoderKind::gb32_pebble : DecoderKind::gb32;
        r.cfg.g_range_coeff = pebble ? 0.000244 : 0.004;
        r.encode = [=](UnitWriter& w) {
            header(w);
            w.u8(511, 1);
            for (int k = 0; k < 38; ++k) {
                const std::size_t p = 12 + 13 * static_cast<std::size_t>(k);
                // The pebble form uses all 16 bits without the shift, so its raw values are
                // multiplied by 40 and not by 16.
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, pebble ? acc_raw(k, a) * 40 : acc_raw(k, a) * 16);
                for (int a = 0; a < 3; ++a) w.be16(p + 6 + 2 * a, mag_raw(k, a));
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            if (c == 129) return 1;
            // Returns for all six motion channels of the plain form, so the switch below is
            // reached only by the pebble form.
            if (!pebble) {
                switch (c) {
                    case 0: case 1: case 2: return scaled(acc_raw(k, c), 0.004);
                    case 3: return gauss(mag_raw(k, 0), 1100);
                    case 4: return gauss(mag_raw(k, 2), 1100);
                    case 5: return gauss(mag_raw(k, 1), 980);
                }
            }
            switch (c) {
                // Channel 0 is the negated second axis. For sample 0 the raw -93 * 40 = -3720
                // scales to -3717.86, truncated to -3717, and the channel holds 3717. Negating
                // after the truncation changes nothing, as it cuts toward zero on both sides.
                case 0: return -scaled(acc_raw(k, 1) * 40, 0.000244);
                case 1: return -scaled(acc_raw(k, 0) * 40, 0.000244);
                case 2: return scaled(acc_raw(k, 2) * 40, 0.000244);
                // Channel 3 takes the second word with its sign turned, through the negative
                // divisor; channel 4 takes the first word unchanged in sign.
                case 3: return gauss(mag_raw(k, 1), -2200);
                case 4: return gauss(mag_raw(k, 0), 2200);
                case 5: return gauss(mag_raw(k, 2), 2200);
            }
            return kSkip;
        };
        out.push_back(r);
    }
    {  // SAU: 47 samples of acc, tick, analogue; magnetometer at 0, 4, ..., 44 held forward
        Row r{"SAU", {}, 512, 47, nullptr, nullptr, {2, 3, 5, 6, 8}};
        r.cfg.kind = DecoderKind::sau;
        r.cfg.g_range_coeff = 0.004;
        r.encode = [](UnitWriter& w) {
            header(w);
            std::size_t p = 12;
            for (int k = 0; k < 47; ++k) {
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 16);
                // A negative pattern shows that the analogue word is read as signed; read as
                // unsigned, sample 1 would give 65535 instead of -1.
                w.be16(p + 7, -k);
                p += 9;
                // The reading follows its own sample, so sample 0 already has one and each reading
                // serves the three samples after it: samples 4 to 7 get reading 1.
                if (k % 4 == 0 && k <= 44) {
                    for (int a = 0; a < 3; ++a) w.be16(p + 2 * a, mag_raw(k / 4, a));
                    p += 6;
                }
            }
        };
        r.expect = [](int c, int k) -> std::int32_t {
            const int i = std::min(k / 4, 11);
            switch (c) {
                case 2: return scaled(acc_raw(k, 2), 0.004);
                case 3: return static_cast<std::int32_t>(mag_raw(i, 0) / 1100.0 * 512.0);
                case 5: return static_cast<std::int32_t>(mag_raw(i, 1) / 980.0 * 512.0);
                case 6: return 0;
                case 8: return -k;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    {  // SWE: 38 samples of acc, tick, magnetometer (gauss x 512)
        Row r{"SWE", {}, 512, 38, nullptr, nullptr, {0, 4}};
        r.cfg.kind = DecoderKind::swe;
        r.cfg.g_range_coeff = 0.004;
        r.encode = [](UnitWriter& w) {
            header(w);
            for (int k = 0; k < 38; ++k) {
                const std::size_t p = 12 + 13 * static_cast<std::size_t>(k);
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 16);
                // The magnetometer starts at byte 7 of the sample, after the byte left at zero. In
                // SPA, with the same 13-byte sample, it starts at byte 6.
                for (int a = 0; a < 3; ++a) w.be16(p + 7 + 2 * a, mag_raw(k, a));
            }
        };
        r.expect = [](int c, int k) -> std::int32_t {
            if (c == 0) return scaled(acc_raw(k, 0), 0.004);
            // Only channels 0 and 4 are asked for, so this line is channel 4, which takes the
            // third stored word.
            return static_cast<std::int32_t>(mag_raw(k, 2) / 1100.0 * 512.0);
        };
        out.push_back(r);
    }
    {  // TRB: 43 samples; magnetometer + speed magnetometer after 2, 5, ..., 41; Keller after 5, 11, ..., 41
        Row r{"TRB", {}, 512, 43, nullptr, nullptr, {0, 3, 134, 136, 6, 7}};
        r.cfg.kind = DecoderKind::trb;
        r.cfg.keller = true;
        r.cfg.g_range_coeff = 0.004;
        r.encode = [](UnitWriter& w) {
            header(w);
            std::size_t p = 12;
            for (int k = 0; k < 43; ++k) {
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 16);
                p += 7;
                if (k % 3 == 2 && k <= 41) {
                    for (int a = 0; a < 3; ++a) w.be16(p + 2 * a, mag_raw(k, a));
                    // The second magnetometer gets the negated pattern, so taking one for the
                    // other flips the sign.
                    for (int a = 0; a < 3; ++a) w.be16(p + 6 + 2 * a, -mag_raw(k, a));
                    p += 12;
                }
                // Sample 5 is followed by both blocks, the magnetometers first and then the Keller
                // words. Swapping the two blocks in this encoder would shift each of them.
                if (k % 6 == 5 && k <= 41) {
                    w.be16(p, keller_p(k));
                    w.be16(p + 2, keller_t(k));
                    p += 4;
                }
            }
        };
        r.expect = [](int c, int k) -> std::int32_t {
            // Magnetometer reading of sample m holds over m-1 .. m+2, later wins: owner of k.
            const int m = k < 1 ? 2 : std::min((k - 1) / 3 * 3 + 2, 41);
            // The same rule with a step of six: the reading after sample 11 serves samples 7 to
            // 12. Samples before 1 take the first reading, the one after sample 5.
            const int kp = k < 1 ? 5 : std::min((k - 1) / 6 * 6 + 5, 41);
            switch (c) {
                case 0: return scaled(acc_raw(k, 0), 0.004);
                case 3: return gauss(mag_raw(m, 0), 1100);
                case 134: return gauss(-mag_raw(m, 0), 1100);
                case 136: return gauss(-mag_raw(m, 1), 980);
                case 6: return keller_temperature(static_cast<std::uint16_t>(keller_t(kp)));
                case 7: return keller_pressure(static_cast<std::uint16_t>(keller_p(kp)), 30);
            }
            return kSkip;
        };
        out.push_back(r);
    }
    for (bool cat : {false, true}) {  // CAP / CAT: 40 samples of 12 bytes
        Row r{cat ? "CAT" : "CAP", {}, 512, 40, nullptr, nullptr, {0, 1, 2, cat ? 6 : 7}};
        r.cfg = family_config(cat ? &LayoutFlags::cat_file : &LayoutFlags::cap_file, s);
        r.encode = [=](UnitWriter& w) {
            // There is no header: samples start at byte 0 and the 40 of them end at byte 480,
            // leaving 32 zero bytes.
            for (int k = 0; k < 40; ++k) {
                const std::size_t p = 12 * static_cast<std::size_t>(k);
                for (int a = 0; a < 3; ++a) w.le24(p + 3 * a, acc_raw(k, a) * 300);
                w.le24(p + 9, cat ? -25000 + k : 1013250 + k);
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            // A raw -30000 over 32768 is about -0.916 g; halved by the divisor and scaled it gives
            // exactly -1875.
            if (c <= 2) return scaled(acc_raw(k, c) * 300, 1.0 / 32768.0, s);
            // The negative raw value tests the sign of the 24-bit word. Sample 0 gives -2500, and
            // sample 1 gives -2499.9, truncated to -2499.
            if (c == 6) return static_cast<std::int32_t>((-25000 + k) / 1000.0 * 100.0);
            return static_cast<std::int32_t>((1013250 + k) / 1000.0 * 100000.0);
        };
        out.push_back(r);
    }
    {  // KSA: ':' sectors, 52 samples from byte 8; battery word in bytes 510-511
        Row r{"KSA", {}, 512, 52, nullptr, nullptr, {0, 1, 2, 3, 4, 5, 6, 7, 38}};
        r.cfg = family_config(&LayoutFlags::ksa_file, s);
        r.encode = [](UnitWriter& w) {
            w.u8(0, ':');
            w.be16(510, 3000);
            std::size_t p = 8;
            for (int k = 0; k < 52; ++k) {
                // Byte order is the reverse of the sectors above: acceleration is big-endian here
                // and the magnetometer little-endian.
                for (int a = 0; a < 3; ++a) w.be16(p + 2 * a, acc_raw(k, a) * 10);
                p += 7;
                if (k % 4 == 0) {
                    for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, mag_raw(k / 4, a));
                    p += 6;
                }
                // Sample 0 and each eighth sample after it carry both blocks, magnetometer first.
                // Everything ends at byte 492, clear of the battery word.
                if (k % 8 == 0) {
                    w.le24(p, -65536 * 3 + k);
                    w.le24(p + 3, 64 * 1000 + k);
                    p += 6;
                }
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            // Both kinds of reading are held forward from the sample they follow: sample 13 uses
            // magnetometer reading 3 and the pressure block written after sample 8.
            const int i = k / 4, j = k / 8 * 8;
            switch (c) {
                case 0: return -scaled(acc_raw(k, 0) * 10, 1.0 / 2048, s);
                case 1: return -scaled(acc_raw(k, 1) * 10, 1.0 / 2048, s);
                case 2: return scaled(acc_raw(k, 2) * 10, 1.0 / 2048, s);
                case 3: return gauss(mag_raw(i, 1), 2200);
                case 4: return gauss(mag_raw(i, 0), -2200);
                case 5: return gauss(mag_raw(i, 2), 2200);
                // For j = 0 this is exactly -3 degrees, stored as -300; for j = 8 it is -299.99,
                // truncated to -299.
                case 6: return static_cast<std::int32_t>((-65536 * 3 + j) / 65536.0 * 100.0);
                case 7: return static_cast<std::int32_t>((64 * 1000 + j) / 64.0 * 1000.0);
                case 38: return static_cast<std::int32_t>(3000 * 0.60606 * 3.3 / 2.2);
            }
            return kSkip;
        };
        out.push_back(r);
    }
    {  // ORV first generation: 30 samples, magnetometer at 0, 6, ..., 24
        Row r{"ORV first generation", {}, 256, 30, nullptr, nullptr, {0, 1, 2, 3, 4, 5, 38, 39}};
        r.cfg = family_config(&LayoutFlags::orv_file, s);
        r.cfg.g_range_coeff = 0.000244;
        r.encode = [](UnitWriter& w) {
            w.u8(0, '9');
            w.be16(252, 777);
            w.be16(254, 2000);
            // Samples begin right after the two leading bytes and end at byte 242, before the
            // counter word at 252 and the battery word at 254.
            std::size_t p = 2;
            for (int k = 0; k < 30; ++k) {
                for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, acc_raw(k, a) * 40);
                p += 7;
                if (k % 6 == 0) {
                    for (int a = 0; a < 3; ++a) w.be16(p + 2 * a, mag_raw(k / 6, a));
                    p += 6;
                }
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            // This step is done in float and the rest in double. The result is truncated and
            // compared exactly, so changing the types could move it by one. A word of 2000 gives
            // about 1475.65 here and 1497 in channel 38.
            const float part = static_cast<float>(2000) * 5.0f / 6.6f - 39.5f;
            switch (c) {
                case 0: case 1: case 2: return scaled(acc_raw(k, c) * 40, 0.000244, s);
                // The three magnetometer words map straight to channels 3, 4 and 5, with one scale
                // and no change of sign.
                case 3: case 4: case 5: return gauss(mag_raw(k / 6, c - 3), 2200);
                case 38: return static_cast<std::int32_t>(part / 611.5 * 4096.0 / 6.6);
                case 39: return 777;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    {  // ORV second generation below 80 Hz: 28 samples, DPS310 after 0 and 16
        Row r{"ORV second generation", {}, 256, 28, nullptr, nullptr, {0, 1, 2, 3, 6}};
        r.cfg = family_config(&LayoutFlags::orv_file, s);
        r.cfg.orvena2 = true;
        // The rate has to be below 80 Hz for this arrangement of samples and pressure blocks.
        r.cfg.global_sampling_freq = 20;
        r.cfg.calibration.dps310.c0 = 40;  // 20 C at Traw 0
        // The temperature is c0 / 2 + c1 * Tsc, so the second block with Tsc 0.5 gives 20 + 8 *
        // 0.5 = 24 degrees.
        r.cfg.calibration.dps310.c1 = 8;
        r.encode = [](UnitWriter& w) {
            w.u8(0, '<');
            std::size_t p = 2;
            for (int k = 0; k < 28; ++k) {
                w.be16(p, acc_raw(k, 2) * 10);  // Z, X, Y
                w.be16(p + 2, acc_raw(k, 0) * 10);
                w.be16(p + 4, acc_raw(k, 1) * 10);
                p += 7;
                if (k % 4 == 0) {
                    for (int a = 0; a < 3; ++a) w.le16(p + 2 * a, mag_raw(k / 4, a));
                    p += 6;
                }
                if (k == 0 || k == 16) {
                    // The temperature is the second half of the six-byte block; the pressure half
                    // before it stays zero and is not checked. 3670016 is the divisor that turns
                    // Traw into Tsc.
                    w.be24(p + 3, k == 0 ? 0 : 3670016 / 2);  // Traw: Tsc 0 or 0.5
                    p += 6;
                }
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            switch (c) {
                case 0: case 1: case 2: return scaled(acc_raw(k, c) * 10, 1.0 / 2048, s);
                case 3: return gauss(mag_raw(k / 4, 0), 2200);
                // Each block is held until the next one: 20 degrees up to sample 15, 24 from
                // sample 16 on, in hundredths.
                case 6: return k < 16 ? 2000 : 2400;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    {  // TWA: 40:13:4:4 with 16-bit acceleration, pebble axes, magnetometer / 4096, BMP280
        Row r{"TWA", {}, 512, 54, nullptr, nullptr, {0, 1, 2, 3, 4, 5, 6, 7, 8, 129}};
        r.cfg.kind = DecoderKind::twa;
        r.cfg.g_range_coeff = 0.000244;
        r.cfg.scale_acc_to_use = s;
        r.cfg.calibration.bmp280.dig_T1 = 27504; r.cfg.calibration.bmp280.dig_T2 = 26435;
        r.cfg.calibration.bmp280.dig_T3 = -1000; r.cfg.calibration.bmp280.dig_P1 = 36477;
        r.cfg.calibration.bmp280.dig_P2 = -10685; r.cfg.calibration.bmp280.dig_P3 = 3024;
        r.cfg.calibration.bmp280.dig_P4 = 2855; r.cfg.calibration.bmp280.dig_P5 = 140;
        r.cfg.calibration.bmp280.dig_P6 = -7; r.cfg.calibration.bmp280.dig_P7 = 15500;
        r.cfg.calibration.bmp280.dig_P8 = -14600; r.cfg.calibration.bmp280.dig_P9 = 6000;
        // A separate copy for the expect lambda, which outlives this block and needs the same
        // coefficients as the configuration.
        const Bmp280Calibration cal = r.cfg.calibration.bmp280;
        r.encode = [](UnitWriter& w) {
            fixtures::Sector54 sec;
            sec.acc_is_12bit = false;
            for (int k = 0; k < 54; ++k)
                for (int a = 0; a < 3; ++a) sec.acc[k][a] = acc_raw(k, a) * 40;
            for (int i = 0; i < 13; ++i)
                for (int a = 0; a < 3; ++a) sec.mag_words[i][a] = mag_raw(i, a);
            // The six pressure values differ by one count, so each block is its own reading while
            // the temperature word stays the same.
            for (int j = 0; j < 6; ++j) sec.pressure[j] = fixtures::bmp280_raw_block(519888 + j, 415148);
            sec.analogue_flag = 1;
            sec.reset_flag = 1;
            const auto b = fixtures::encode_sector_54(sec);
            for (std::size_t i = 0; i < b.size(); ++i) w.u8(i, b[i]);
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            const int i = std::min(std::max(k - 2, 0) / 4, 12);
            // Block j serves samples 8j + 3 to 8j + 10, so samples 11 to 18 use block 1. Samples 0
            // to 2 share the first block, and the cap gives samples 51 to 53 the last one.
            const int j = std::min(k < 3 ? 0 : (k - 3) / 8, 5);
            switch (c) {
                case 0: return -scaled(acc_raw(k, 1) * 40, 0.000244, s);
                case 1: return -scaled(acc_raw(k, 0) * 40, 0.000244, s);
                case 2: return scaled(acc_raw(k, 2) * 40, 0.000244, s);
                // The raw count is already in 1/4096 gauss, the unit of the channel, so it passes
                // through without scaling; only the axes and one sign change.
                case 3: return -mag_raw(i, 1);
                case 4: return mag_raw(i, 0);
                case 5: return mag_raw(i, 2);
                case 6: return bmp280_compensate(cal, 519888 + j, 415148).temperature;
                case 7: return bmp280_compensate(cal, 519888 + j, 415148).pressure;
                case 8: return 4096;
                case 129: return 1;
            }
            return kSkip;
        };
        out.push_back(r);
    }
    // ".orv" variants of fixed layout: samples, sample size, where the magnetometer sits.
    struct OrvVariant {
        // Fields follow the order of the initialisers below. Besides selecting the flags, type is
        // written as the block's first byte, and n and stride must describe the same arrangement
        // the flags make the decoder use.
        const char* name;
        char type;
        bool remag, acc_only, hz865, hz1000, magwheel;
        int n, stride;
    };
    const OrvVariant variants[] = {
        {"ORV remag", '9', true, false, false, false, false, 18, 13},
        {"ORV acceleration only", '<', false, true, false, false, false, 35, 7},
        {"ORV 865 Hz", '<', false, false, true, false, false, 19, 13},
        {"ORV 1000 Hz", '<', false, false, false, true, false, 36, 7},
        {"ORV mag wheel", '=', false, false, false, false, true, 80, 3},
    };
    for (const OrvVariant& v : variants) {
        Row r{v.name, {}, 256, v.n, nullptr, nullptr, {0, 1, 2, 3, 4, 5, 8, 38}};
        r.cfg = family_config(&LayoutFlags::orv_file, s);
        r.cfg.orvena_remag = v.remag;
        r.cfg.orvena_acc_only = v.acc_only;
        // The second generation is marked by '<' in the first byte, so it follows from type and
        // has no column of its own.
        r.cfg.orvena2 = v.type == '<';
        r.cfg.orvena20_865Hz = v.hz865;
        r.cfg.orvena20_acc_1000Hz = v.hz1000;
        r.cfg.orvena_magwheel = v.magwheel;
        // Only the remag variant is expected to use this factor. The others must apply 1/2048
        // despite it, which expect states through g.
        r.cfg.g_range_coeff = 0.000122;
        r.encode = [=](UnitWriter& w) {
            w.u8(0, v.type);
            w.be16(254, 1800);
            for (int k = 0; k < v.n; ++k) {
                // The tightest case is 1000 Hz: 36 samples of 7 bytes after the first two end at
                // byte 254, exactly where the battery word starts.
                const std::size_t p = 2 + static_cast<std::size_t>(k * v.stride);
                if (v.magwheel) {
                    w.be16(p, 1000 - k);
                    continue;
                }
                w.be16(p, acc_raw(k, 2) * 10);
                w.be16(p + 2, acc_raw(k, 0) * 10);
                w.be16(p + 4, acc_raw(k, 1) * 10);
                // Only the 13-byte samples have room for a magnetometer, which begins after the
                // seventh byte.
                if (v.stride == 13)
                    for (int a = 0; a < 3; ++a) w.le16(p + 7 + 2 * a, mag_raw(k, a));
            }
        };
        r.expect = [=](int c, int k) -> std::int32_t {
            const double g = v.remag ? 0.000122 : 1.0 / 2048;
            const float part = static_cast<float>(1800) * 5.0f / 6.6f - 39.5f;
            if (c == 38) return static_cast<std::int32_t>(part / 611.5 * 4096.0 / 6.6);
            // The battery channel is answered before this line, so it is checked for the mag wheel
            // too; of the other channels that variant has only channel 8.
            if (v.magwheel) return c == 8 ? 1000 - k : kSkip;
            if (c <= 2) return scaled(acc_raw(k, c) * 10, g, s);
            if (c >= 3 && c <= 5) return v.stride == 13 ? gauss(mag_raw(k, c - 3), 2200) : kSkip;
            return kSkip;
        };
        out.push_back(r);
    }
    return out;
}

TEST(LayoutTable, EveryLayoutDecodesToTheValuesItEncodes) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        // A new unit, store and decode state for each row, so no bytes, samples or held readings
        // pass from one layout to the next.
        Bytes unit(static_cast<std::size_t>(row.unit_bytes), 0);
        UnitWriter w{unit};
        row.encode(w);
        ChannelStore st;
        // Room for twice the samples of one unit, so the end of the store cannot cut the decoded
        // count short.
        st.allocate(2 * row.samples);
        st.target_events = 2 * row.samples;
        DecodeState ds;
        ASSERT_EQ(decode_unit(row.cfg, unit, st, ds), row.samples);
        // The two size queries must agree with what decode_unit really consumed and produced for
        // the same configuration.
        ASSERT_EQ(decoder_samples_per_unit(row.cfg), row.samples);
        ASSERT_EQ(decoder_unit_bytes(row.cfg), row.unit_bytes);
        for (int c : row.channels) {
            for (int k = 0; k < row.samples; ++k) {
                const std::int32_t want = row.expect(c, k);
                if (want != kSkip) {
                    ASSERT_EQ(st.at(c, k), want) << "channel " << c << " sample " << k;
                }
            }
        }
        // Acceleration channels 49-51 carry the same values as 0-2.
        for (int k = 0; k < row.samples; ++k) ASSERT_EQ(st.at(49, k), st.at(0, k));
    }
}

// The order of the calls matters: they share one DecodeState, which remembers that a date block
// has been seen.
TEST(LayoutTable, NonDataBlocksAddNoSamples) {
    DecodeConfig ksa = family_config(&LayoutFlags::ksa_file, 1.0);
    DecodeConfig orv = family_config(&LayoutFlags::orv_file, 1.0);
    Bytes unit(512, 0);
    ChannelStore st;
    st.allocate(100);
    st.target_events = 100;
    DecodeState ds;
    // The same first byte is used for both families: for KSA it is a sector to count but not
    // decode, for ORV it is a date block.
    unit[0] = ';';
    EXPECT_EQ(decode_unit(ksa, unit, st, ds), 0);  // not ':'
    EXPECT_EQ(ds.ksa_transfer_sectors, 1);
    EXPECT_EQ(decode_unit(orv, std::span(unit).first(256), st, ds), 0);  // date block
    // The unit now looks like ordinary data but must still be skipped once. The identical call
    // after it decodes 30 samples, which shows that the skip lasts for a single block.
    unit[0] = '9';
    EXPECT_EQ(decode_unit(orv, std::span(unit).first(256), st, ds), 0);  // the block after it
    EXPECT_EQ(decode_unit(orv, std::span(unit).first(256), st, ds), 30);
    unit[0] = 0;  // the header block
    EXPECT_EQ(decode_unit(orv, std::span(unit).first(256), st, ds), 0);
    // The header block above must not cause a skip of its own, so the next data block decodes at
    // once. The changed flag takes effect on the same state and gives 18 samples instead of 30.
    orv.orvena_remag = true;
    unit[0] = '9';
    EXPECT_EQ(decode_unit(orv, std::span(unit).first(256), st, ds), 18);
}

}  // namespace
}  // namespace vekt
