// The header pass over a logger text file: the two header sectors, then the record layout or one
// of the 512-byte sector layouts, counted and given their time planes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/header_analysis.h"
#include "input/header_internal.h"
#include "store/parallel.h"
#include "input/printable_text.h"
#include "input/sector_geometry.h"

namespace vekt::header {

namespace {

constexpr std::int64_t sector_bytes = 512;
constexpr std::int64_t data_start = 1024;  // the two header sectors come first
constexpr int max_gps_fixes = 18432;
constexpr int fixes_per_sector = 14;       // 14 fixes of 36 bytes and 8 spare bytes

bool is(const std::uint8_t* s, int at, char ch) { return s[at] == static_cast<std::uint8_t>(ch); }
std::string_view chars(const std::uint8_t* s, int at, int n) {
    return {reinterpret_cast<const char*>(s + at), static_cast<std::size_t>(n)};
}
int two_digits(const std::uint8_t* s, int at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// ---- First sector --------------------------------------------------------------------------

struct RateCode {
    const char* code;
    int rate;          // Hz, 0 = leave the rate box
    int byte_length;   // 0 = unchanged
    void (*apply)(LayoutFlags&);
};

void acc_mag_only(LayoutFlags& f) {
    f.acc_mag_only = true;
    f.tmp = f.prs = false;
}

constexpr RateCode rate_codes[] = {
    {"90", 160, 19, acc_mag_only},
    {"80", 80, 19, acc_mag_only},
    {"60", 40, 19, [](LayoutFlags& f) { acc_mag_only(f); f.f60 = true; }},
    {"70", 800, 13, [](LayoutFlags& f) { f.acc_only = true; f.mag = f.tmp = f.prs = false; }},
    {"WR", 0, 29, [](LayoutFlags& f) { f.fly_wire_loaded = true; f.mag = true; f.tmp = f.prs = f.anlg = false; }},
    {"WP", 0, 37, [](LayoutFlags& f) { f.fly_wire_loaded = true; f.fire_wire_tp = true; }},
    {"40", 40, 0, nullptr},
    {"30", 30, 0, nullptr},
    {"20", 20, 0, nullptr},
    {"10", 10, 0, nullptr},
    {"05", 5, 0, nullptr},
};

struct FirstSector {
    std::string range_code;  // the winning 'R' code, empty when none
};

FirstSector read_first_sector(Context& cx, const std::uint8_t* s) {
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    ControlEdits& c = cx.shows;
    FirstSector out;
    const int b = (s[0] == 'm' && s[1] == 'a' && s[2] == 'n') ? 8 : (s[1] == ',' ? 2 : 0);
    int length = 5;
    if (is(s, b, 'A')) { f.acc = true; length += 6; }
    if (is(s, b + 1, 'M')) { f.mag = true; length += 6; }
    if (is(s, b + 2, 'T')) { f.tmp = true; length += 2; }
    if (is(s, b + 3, 'P')) { f.prs = true; length += 4; }
    if (is(s, b + 4, 'X') || is(s, 4, 'G')) { f.anlg = true; length += 2; }
    if (is(s, b + 4, 'H')) f.graphene_sensor = true;
    f.keller = is(s, b + 5, 'D');
    if (is(s, b + 6, 'S')) {
        f.mag_speed_sensor = true;
        length += f.keller ? 2 : 4;
    }
    if (is(s, 6, 'G')) f.gps = true;
    in.byte_length = length;

    const std::string_view rate = chars(s, 9, 2);
    for (const RateCode& r : rate_codes) {
        if (rate != r.code) continue;
        if (r.rate > 0) c.set_text(ctl::freq_det_val, int_text(r.rate));
        if (r.byte_length > 0) in.byte_length = r.byte_length;
        if (r.apply != nullptr) r.apply(f);
    }
    if (is(s, 26, 's') || is(s, 26, 'S')) f.thirty_two_gb_card = true;
    bool all_nines = true;
    for (int at : {38, 39, 40, 43, 44, 45, 48, 49, 50}) all_nines = all_nines && is(s, at, '9');
    if (all_nines) f.GPS_recovery = true;
    if (is(s, 86, 'S')) f.issue3b = true;
    if (is(s, 90, 'R')) out.range_code = std::string(chars(s, 91, 2));
    if (is(s, 102, 'D')) {
        f.daily_duty_cycle = true;
        in.daily_duty_on = two_digits(s, 103);
        in.daily_duty_off = two_digits(s, 105);
        in.daily_duty_cycle_jump_points.assign(100, 0);
        cx.console("Daily duty cycle: " + int_text(in.daily_duty_on) + " " + int_text(in.daily_duty_off));
    }
    if (is(s, 108, 'A')) {
        const int hz = (s[109] - '0') * 100 + (s[110] - '0') * 10 + (s[111] - '0');
        c.set_text(ctl::freq_det_val, int_text(hz));
    }
    if (is(s, 122, 'R')) out.range_code = std::string(chars(s, 123, 2));

    if (!in.gps_data_preloaded) {
        if ((is(s, 94, 'T') || f.GPS_recovery) && f.gps) {
            f.gps_transfer = true;
            c.set_enabled(ctl::export_GPS, true);
            c.set_text(ctl::GPS_yes_no, "Yes");
            c.set_text(ctl::number_GPS, "0");
        } else {
            f.gps_transfer = false;
            c.set_text(ctl::GPS_yes_no, "No");
        }
    }

    // "Command string: " and the first sector's characters up to its first zero byte, never
    // beyond the sector's 512 bytes.
    const void* zero = std::memchr(s, 0, sector_bytes);
    const std::size_t n = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - s) : 512;
    in.command_string_actual = "Command string: " + std::string(reinterpret_cast<const char*>(s), n);
    return out;
}

// ---- Second sector: structure codes --------------------------------------------------------

struct StructureCode {
    const char* code;
    int samples;        // per 512-byte sector; 0 = record layout
    bool from_pwa_on;   // clears acc_mag_only
    bool clears_rwl;    // clears calc_pressure_on_load
    bool clears_mag40;  // clears calc_pressure_mag_on_load unless it sets it
    bool may_chop;      // byte 448 'C' marks a cut file
    void (*apply)(Context&, const std::uint8_t* s1);
};

void pressure_bar(Context& cx) { cx.input.pressure_in_bar = true; }

bool pebble_question(Context& cx) {
    return cx.prompts.ask_yes_no("Pebble Quilmar?", "Pebble Quilmar?", MessageIcon::Question) == Answer::Yes;
}

const StructureCode structure_codes[] = {
    {"999", 0, false, false, false, false,
     [](Context& cx, const std::uint8_t*) {
         const int bl = cx.in().byte_length;
         const LayoutFlags& f = cx.flags();
         if (bl == 13 || bl == 17 || bl == 19 || bl == 25 || bl == 29 || bl == 37 || (bl == 27 && f.mag_speed_sensor) ||
             (bl == 30 && f.mag_speed_sensor && !f.keller)) {
             cx.flags().issue3b = true;
         }
     }},
    {"RWL", 37, false, false, false, false, [](Context& cx, const std::uint8_t*) { cx.flags().calc_pressure_on_load = true; }},
    {"DKL", 55, false, false, false, false,
     [](Context& cx, const std::uint8_t*) {
         cx.flags().dual_keller = cx.flags().keller = true;
         pressure_bar(cx);
     }},
    {"DKA", 23, false, false, false, false,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.dual_keller = f.dual_keller_mag_acc = f.keller = true;
         pressure_bar(cx);
     }},
    {"FW2", 23, false, false, false, false,
     [](Context& cx, const std::uint8_t*) {
         cx.flags().new_flywire_2 = true;
         cx.in().show_flywire_calibration = true;
     }},
    {"PWA", 54, true, false, false, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.calc_mini_pressure_on_load = f.issue3b = f.issue3f = f.tmp = f.prs = true;
     }},
    {"SPA", 38, true, true, true, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.issue3f = f.issue3b = f.acc_mag_32gb = true;
         f.tmp = f.prs = false;
         if (pebble_question(cx)) f.loading_pebble_data_acc_mag = true;
     }},
    {"TWA", 54, true, false, false, true,
     [](Context& cx, const std::uint8_t*) {
         cx.flags().pebble_acc_mag_temp_pressure_40130404 = cx.flags().issue3f = true;
     }},
    {"SAU", 47, true, true, true, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.issue3f = f.issue3b = f.structure_type_SAU = true;
         f.tmp = f.prs = false;
     }},
    {"SWE", 38, true, true, true, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.issue3f = f.issue3b = f.structure_type_SWE = true;
         f.tmp = f.prs = false;
     }},
    {"SWL", 54, true, false, false, true,
     [](Context& cx, const std::uint8_t* s1) {
         LayoutFlags& f = cx.flags();
         f.calc_pressure_mag_on_load = f.tmp = f.prs = true;
         if (!is(s1, 497, 'O')) f.issue3b = true;
     }},
    {"AAA", 54, true, false, false, false,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.calc_pressure_mag_on_load = f.tmp = f.prs = true;
         f.issue3b = false;
     }},
    {"SQA", 52, true, true, true, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.issue3f = f.issue3b = f.graphene_bendy_sensor = f.tmp = f.prs = true;
     }},
    {"SWA", 54, true, false, false, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.issue3f = f.issue3b = f.calc_pressure_mag_on_load = f.tmp = f.prs = true;
         if (pebble_question(cx)) f.pebble_quilmar_dont_switch_mag_yz = true;
     }},
    {"SWD", 54, true, false, false, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.issue3f = f.issue3b = f.calc_pressure_mag_on_load = f.tmp = f.prs = true;
         f.digital_light_no_batt = true;
         ControlEdits& c = cx.shows;
         c.set_checked(ctl::light_level_cb, true);
         c.set_checked(ctl::disp_light, true);
         c.set_value(ctl::light_offset_slider, 1);
         c.set_value(ctl::light_slider_val, 100);
         cx.in().digital_light_display = true;
     }},
    {"TRB", 43, true, false, true, true,
     [](Context& cx, const std::uint8_t*) {
         LayoutFlags& f = cx.flags();
         f.issue3b = f.tobrey = f.keller = f.tmp = f.prs = true;
         pressure_bar(cx);
     }},
};

std::int16_t be16s(const std::uint8_t* p) { return static_cast<std::int16_t>(be16(p)); }
std::int16_t le16s(const std::uint8_t* p) { return static_cast<std::int16_t>(le16(p)); }

bool read_calibration(Context& cx, const std::uint8_t* s1) {
    InputState& in = cx.in();
    const LayoutFlags& f = cx.flags();
    bool read = false;
    if (f.calc_pressure_on_load || (f.calc_pressure_mag_on_load && !f.issue3f)) {
        const std::uint8_t* p = s1 + 470;
        Bmp085Coefficients& k = in.bmp085;
        k.ac1 = be16s(p); k.ac2 = be16s(p + 2); k.ac3 = be16s(p + 4);
        k.ac4 = be16(p + 6); k.ac5 = be16(p + 8); k.ac6 = be16(p + 10);
        k.b1 = be16s(p + 12); k.b2 = be16s(p + 14); k.mb = be16s(p + 16); k.mc = be16s(p + 18); k.md = be16s(p + 20);
        k.good = k.ac1 != 0 || k.ac2 != 0 || k.ac3 != 0 || k.ac4 != 0;
        read = true;
    }
    if (f.calc_mini_pressure_on_load) {
        std::string line = "Mini pressure constants: ";
        for (int i = 0; i < 7; ++i) {
            in.ms5.c[static_cast<std::size_t>(i)] = be16(s1 + 468 + 2 * i);
            line += int_text(in.ms5.c[static_cast<std::size_t>(i)]) + " ";
        }
        cx.console(line);
        read = true;
    }
    if (f.issue3f || f.pebble_acc_mag_temp_pressure_40130404) {
        const std::uint8_t* p = s1 + 468;
        Bmp280Coefficients& k = in.bmp280;
        k.dig_T1 = le16(p); k.dig_T2 = le16s(p + 2); k.dig_T3 = le16s(p + 4);
        k.dig_P1 = le16(p + 6); k.dig_P2 = le16s(p + 8); k.dig_P3 = le16s(p + 10); k.dig_P4 = le16s(p + 12);
        k.dig_P5 = le16s(p + 14); k.dig_P6 = le16s(p + 16); k.dig_P7 = le16s(p + 18); k.dig_P8 = le16s(p + 20);
        k.dig_P9 = le16s(p + 22);
        k.good = k.dig_T1 != 0 || k.dig_T2 != 0 || k.dig_T3 != 0;
        read = true;
    }
    return read;
}

void set_start_date(Context& cx, int year, int month, int day) {
    InputState& in = cx.in();
    in.start_date = {year, month, day};
    in.start_date_known = true;
    cx.shows.set_text(ctl::year_offset, int_text(year));
    cx.shows.set_text(ctl::month_offset, int_text(month));
    cx.shows.set_text(ctl::day_offset, int_text(day));
}

void describe_special(Context& cx, const std::string& code, const std::uint8_t* s1) {
    std::string text = "Special characters: ";
    if (code == "SPA") {
        text += "SPA\r\nAccelerometer and Magnetometer only\r\nEfficient sector handling";
    } else if (code == "SWL") {
        text += "SWL\r\nAccelerometer, Magnetometer, Temperature, Pressure at 40:13:4:4 sampling ratio\r\n";
        text += is(s1, 497, 'O') ? "BMP085 Bosch pressure sensor, Acc ADXL345, Mag HMC5883L"
                                 : "BMP180 Bosch pressure sensor, LSM303DLHC Acc/Mag";
    } else if (code == "SWA") {
        text += "SWA\r\nAccelerometer, Magnetometer, Temperature, Pressure at 40:13:4:4 sampling ratio\r\n"
                "BMP280 Bosch pressure sensor, LSM303DLHC Acc/Mag";
    } else if (code == "TRB") {
        text += "TRB\r\nAccelerometer, Magnetometer, Speed Mag, Temperature, Pressure at 40:13:13:4:4 sampling ratio\r\n"
                "Keller depth pressure sensor, LSM303DLHC Acc/Mag\r\nMagnetic speed sensor";
    }
    cx.in().command_string_actual_special = text;
}

// Returns the samples per sector of the code found (0: record layout).
int read_second_sector(Context& cx, const std::uint8_t* s1, const FirstSector& first) {
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    const std::string code(chars(s1, 494, 3));
    in.structure_code = code;
    int samples = 0;
    for (const StructureCode& sc : structure_codes) {
        if (code != sc.code) continue;
        const bool had_mag40 = f.calc_pressure_mag_on_load;
        f.calc_pressure_mag_on_load = false;
        sc.apply(cx, s1);
        const bool sets_mag40 = f.calc_pressure_mag_on_load;
        f.calc_pressure_mag_on_load = sets_mag40 || had_mag40;
        if (sc.from_pwa_on) f.acc_mag_only = false;
        if (sc.clears_rwl) f.calc_pressure_on_load = false;
        if (sc.clears_mag40 && !sets_mag40) f.calc_pressure_mag_on_load = false;
        if (sc.may_chop && is(s1, 448, 'C')) f.chopped_file = true;
        samples = sc.samples;
        break;
    }
    describe_special(cx, code, s1);

    // Acceleration range: the 16-bit layouts use their own table; "AAA" has a fixed range.
    if (!first.range_code.empty()) {
        const bool sixteen = f.loading_pebble_data_acc_mag || f.pebble_acc_mag_temp_pressure_40130404;
        const double g = range_code_to_g(first.range_code, sixteen);
        if (g > 0) in.g_range_coeff = g;
    }
    if (code == "AAA") in.g_range_coeff = static_cast<double>(0.01f);

    const bool calibrated = read_calibration(cx, s1);
    if (calibrated || f.tobrey) {
        if (cx.file.has(data_start, 6)) {
            const std::uint8_t* s2 = cx.file.data() + data_start;
            set_start_date(cx, s2[5] + 2000, s2[4], s2[3]);
        }
    } else if (f.thirty_two_gb_card) {
        if (cx.file.has(data_start + 505, 3)) {
            const std::uint8_t* s2 = cx.file.data() + data_start;
            set_start_date(cx, s2[507] + 2000, s2[506], s2[505]);
        }
    }
    return samples;
}

// ---- Counting and time planes ---------------------------------------------------------------

struct RateDetector {
    int start_second = -1;
    int counting_second = -1;
    int count = 0;
    bool done = false;
    // Feeds the second of the next sample; the count of samples in the first whole second
    // after the start second is the estimated rate.
    void feed(int second, int samples = 1) {
        if (done) return;
        if (start_second < 0) {
            start_second = second;
            return;
        }
        if (counting_second < 0) {
            if (second != start_second) {
                counting_second = second;
                count = samples;
            }
            return;
        }
        if (second == counting_second) {
            count += samples;
        } else {
            done = true;
        }
    }
    int rate() const { return done ? count : 0; }
};

// Hands out the file's 512-byte sectors one after another from large positioned reads.
class SectorStream {
public:
    // The buffer holds at most one block, and no more sectors than the file has after `start`: a
    // small file costs what it holds.
    // `limit`: sectors the caller will ask for at most, so that no more is read.
    SectorStream(const MappedFile& file, std::int64_t start, std::int64_t limit = INT64_MAX)
        : file_(file), next_offset_(start), left_(limit) {
        const std::int64_t whole = std::max<std::int64_t>((file_.size() - start) / sector_bytes, 0);
        buffer_.resize(static_cast<std::size_t>(std::min({block_sectors, whole, std::max<std::int64_t>(limit, 0)}) * sector_bytes));
    }
    // The next whole sector, or nullptr at the end of the file (a cut-off sector is not one).
    const std::uint8_t* next() {
        if (pos_ == count_) {
            const std::int64_t whole = (file_.size() - next_offset_) / sector_bytes;
            count_ = std::min<std::int64_t>({block_sectors, std::max<std::int64_t>(whole, 0), left_});
            left_ -= count_;
            pos_ = 0;
            if (count_ == 0 || !file_.read(next_offset_, count_ * sector_bytes, buffer_.data())) {
                count_ = 0;
                return nullptr;
            }
            next_offset_ += count_ * sector_bytes;
        }
        return buffer_.data() + (pos_++) * sector_bytes;
    }

private:
    static constexpr std::int64_t block_sectors = 8192;  // 4 MiB per read
    const MappedFile& file_;
    std::vector<std::uint8_t> buffer_;
    std::int64_t next_offset_;
    std::int64_t left_;
    std::int64_t pos_ = 0, count_ = 0;
};

// The sector clock between two sectors: the running clock and the hour of the last sector (-1
// before the first). A sector re-synchronises hour and minute to its header; the day counts the
// midnights passed since the first sector (the calendar layouts carry month and year with it).
// The layouts whose sector clock keeps month and year.
bool keeps_calendar(const LayoutFlags& f) { return f.acc_mag_32gb || f.new_flywire_2; }

struct SectorClockState {
    PlaneClock clk;
    int running_hour = -1;
};

// Sectors between two kept states of the sector clock (a 40:13:4:4 file keeps one state per
// 13,824 samples: 2.3 MB for a billion samples).
constexpr std::int64_t clock_checkpoint_sectors = 256;

// The clock's state at the start of a sector: hour and minute from its header, the day moved on
// when the hour went back (midnight passed between the sectors, or it passed inside the previous
// sector already, in which case the running hour is 0 and nothing advances twice).
inline void enter_sector(SectorClockState& st, const std::uint8_t* s) {
    if (st.running_hour >= 0 && s[2] < st.running_hour) st.clk.next_day();
    st.clk.hour = s[2];
    st.clk.minute = s[1];
}

// The clock after a whole sector of `n` samples whose tick bytes lie at `ticks`, without the
// samples: the same steps as the replay that writes them (a tick below the one before it starts
// a new minute).
inline void pass_sector(SectorClockState& st, const std::uint8_t* s, int n, const std::int16_t* ticks) {
    enter_sector(st, s);
    int remembered = s[0];
    for (int k = 1; k < n; ++k) {
        const int tick = s[ticks[k]];
        if (tick < remembered) {
            st.clk.next_minute();
            remembered = 0;
        } else {
            remembered = tick;
        }
    }
    st.clk.second = remembered;
    st.running_hour = st.clk.hour;
}

struct Extent {
    std::int64_t units = 0;       // data units with matching markers
    std::int64_t end_offset = 0;  // offset of the unit that ended the data (or the end of file)
};

// What the first pass needs of one sector: its header clock bytes, its trigger byte, whether its
// markers match the first sector's, and what its tick bytes do to the clock (the minutes they
// wrap and the second they end on).
struct SectorFacts {
    std::uint8_t second = 0, minute = 0, hour = 0, trigger = 0;
    bool readable = false;
    bool markers_match = false;
    std::uint8_t wraps = 0;
    std::uint8_t last_second = 0;
};

SectorFacts sector_facts(const std::uint8_t* s, int n, const std::int16_t* ticks, std::uint8_t marker_a,
                         std::uint8_t marker_b) {
    SectorFacts f;
    f.second = s[0];
    f.minute = s[1];
    f.hour = s[2];
    f.trigger = s[511];
    f.readable = true;
    f.markers_match = s[10] == marker_a && s[11] == marker_b;
    int remembered = s[0];
    int wraps = 0;
    for (int k = 1; k < n; ++k) {
        const int tick = s[ticks[k]];
        if (tick < remembered) {
            ++wraps;
            remembered = 0;
        } else {
            remembered = tick;
        }
    }
    f.wraps = static_cast<std::uint8_t>(wraps);
    f.last_second = static_cast<std::uint8_t>(remembered);
    return f;
}

// pass_sector from a sector's facts.
inline void pass_sector(SectorClockState& st, const SectorFacts& f) {
    if (st.running_hour >= 0 && f.hour < st.running_hour) st.clk.next_day();
    st.clk.hour = f.hour;
    st.clk.minute = f.minute;
    for (int k = 0; k < f.wraps; ++k) st.clk.next_minute();
    st.clk.second = f.last_second;
    st.running_hour = st.clk.hour;
}

// Sectors whose facts are gathered on all cores at a time, then taken in order: a pass over a
// file whose data ends early reads at most this much past the end. Each core reads its part of a
// round in pieces through its own small buffer.
constexpr std::int64_t first_pass_round_sectors = 32768;  // 16 MiB
constexpr std::int64_t first_pass_piece_sectors = 512;    // 256 KiB

// Counts the data sectors. `clock` receives the state of the sector clock before every
// `clock_checkpoint_sectors`-th sector, so that the clock of any split is replayed from its own
// neighbourhood of the file instead of from the file's first sector. The sectors are read a round
// at a time, its parts on all cores; the counting, the triggers, the days and the clock then take
// the round's sectors in order on this thread.
Extent first_pass_sectors(Context& cx, const SectorGeometry& g, std::vector<SectorClockState>& clock) {
    InputState& in = cx.in();
    const int samples = g.samples;
    LayoutFlags& f = cx.flags();
    const MappedFile& file = cx.file;
    Extent e;
    e.end_offset = data_start;
    std::int64_t off = data_start;
    bool triggers_on = true;
    bool previous_32 = false;
    int previous_hour = -1;
    int day = 1;
    SectorClockState st;
    st.clk.keeps_calendar = keeps_calendar(f);
    clock.clear();
    const std::int64_t sectors = std::max<std::int64_t>((file.size() - data_start) / sector_bytes, 0);
    if (sectors == 0) return e;
    {
        std::uint8_t first[sector_bytes];
        if (!file.read(data_start, sector_bytes, first)) return e;
        in.marker_a = first[10];
        in.marker_b = first[11];
        if (first[10] == 0 && first[11] == 0) {
            f.dud_file = true;
            return e;
        }
    }
    const std::uint8_t marker_a = in.marker_a, marker_b = in.marker_b;
    const std::int64_t round_sectors = std::min(sectors, first_pass_round_sectors);
    const std::int64_t parts = std::clamp<std::int64_t>(round_sectors / first_pass_piece_sectors, 1, worker_threads());
    std::vector<SectorFacts> facts(static_cast<std::size_t>(round_sectors));
    // A small file's one part reads it whole through a buffer of its size.
    std::vector<std::vector<std::uint8_t>> buffers(static_cast<std::size_t>(parts));
    if (parts == 1) buffers[0].resize(static_cast<std::size_t>(std::min(round_sectors, first_pass_piece_sectors) * sector_bytes));
    bool ended = false;
    for (std::int64_t round = 0; round < sectors && !ended; round += first_pass_round_sectors) {
        const std::int64_t count = std::min(first_pass_round_sectors, sectors - round);
        parallel_blocks(parts, 1, [&](std::int64_t p0, std::int64_t p1) {
            for (std::int64_t p = p0; p < p1; ++p) {
                std::vector<std::uint8_t>& buffer = buffers[static_cast<std::size_t>(p)];
                const std::int64_t a = count * p / parts, b = count * (p + 1) / parts;
                if (buffer.empty()) buffer.resize(static_cast<std::size_t>(first_pass_piece_sectors * sector_bytes));
                for (std::int64_t piece = a; piece < b; piece += first_pass_piece_sectors) {
                    const std::int64_t n = std::min(first_pass_piece_sectors, b - piece);
                    const bool read = file.read(data_start + (round + piece) * sector_bytes, n * sector_bytes, buffer.data());
                    for (std::int64_t k = 0; k < n; ++k) {
                        SectorFacts& out = facts[static_cast<std::size_t>(piece + k)];
                        if (!read) {
                            out = SectorFacts{};  // not readable: the data ends here
                            continue;
                        }
                        out = sector_facts(buffer.data() + k * sector_bytes, samples, g.tick.data(), marker_a, marker_b);
                    }
                }
            }
        });
        for (std::int64_t k = 0; k < count; ++k) {
            const SectorFacts& s = facts[static_cast<std::size_t>(k)];
            if (!s.readable || (e.units > 0 && !s.markers_match)) {
                ended = true;
                break;
            }
            const std::uint8_t trig = s.trigger;
            if (trig > 1 && triggers_on) {
                if (trig == 32 && previous_32) {
                    // A filler value, not a trigger: the logger does not record audio triggers.
                    triggers_on = false;
                    in.audio_trigger_samples.clear();
                } else {
                    in.audio_trigger_samples.push_back(e.units * samples);
                    if (trig != 32) cx.console("Sector " + int_text(e.units + 1) + " ------------------------> Audio trigger!");
                }
            }
            previous_32 = trig == 32;
            const int hour = s.hour;
            if (e.units == 0) {
                in.start_time = {1, hour, s.minute, s.second};
            } else if (hour < previous_hour) {
                ++day;
                cx.console("Day counter: " + int_text(day));
            }
            previous_hour = hour;
            in.stop_time = {day, hour, s.minute, s.second};
            if (e.units % clock_checkpoint_sectors == 0) clock.push_back(st);
            pass_sector(st, s);
            ++e.units;
            off += sector_bytes;
            if (e.units % 50000 == 0) cx.progress(e.units * samples);
            if (e.units % 4096 == 0 && cx.stop_at(off)) {
                ended = true;
                break;
            }
        }
    }
    e.end_offset = off;
    return e;
}

// The time planes of a sector layout, replayed from the sector headers and tick bytes of the file
// whenever samples of them are asked for. Sector u holds samples [u * n, u * n + n). The clock at
// the start of a sector depends on every sector before it: the header pass keeps its state before
// every `clock_checkpoint_sectors`-th sector, and a replay starts at the nearest one before the
// samples asked for, so a split's clock reads at most that many sectors before the split.
class SectorClockSource final : public TimePlaneSource {
public:
    SectorClockSource(std::string path, const SectorGeometry& g, bool keeps_calendar, std::int64_t units,
                      std::int64_t total, std::vector<SectorClockState> checkpoints)
        : path_(std::move(path)), n_(g.samples), ticks_(g.tick), units_(units), total_(total),
          checkpoints_(std::move(checkpoints)) {
        if (checkpoints_.empty()) {
            SectorClockState first;
            first.clk.keeps_calendar = keeps_calendar;
            checkpoints_.push_back(first);
        }
    }

    void fill(std::int64_t from, std::int64_t to, const TimePlaneSlice& out, PlaneBytes bytes) override {
        if (to <= from || n_ <= 0) return;
        {
            // Runs whose kept states all exist (after the header pass, every run of the file)
            // replay side by side; only a run past the kept states adds states, alone.
            const std::shared_lock<std::shared_mutex> lock(mutex_);
            if (opened_ && states_cover(to)) {
                replay(from, to, out, bytes, false);
                return;
            }
        }
        const std::unique_lock<std::shared_mutex> lock(mutex_);
        open_once();
        replay(from, to, out, bytes, true);
    }

    // The day plane from the kept states: the clock's date only ever moves forward, so a stretch
    // between two kept states of the same date holds no change of day, and only the stretches
    // where a day begins are replayed (a few hundred in a recording of months), on all cores.
    DayChanges day_changes(std::int64_t from, std::int64_t to) override {
        DayChanges r;
        if (to <= from || n_ <= 0) return r;
        const std::unique_lock<std::shared_mutex> lock(mutex_);
        open_once();
        const auto date_of = [&](std::size_t k) {
            const PlaneClock& c = checkpoints_[k].clk;
            return (static_cast<std::int64_t>(c.year) * 16 + c.month) * 65536 + c.day;
        };
        const std::int64_t span = clock_checkpoint_sectors * n_;
        std::vector<std::pair<std::int64_t, std::int64_t>> stretches;  // those that may hold a new day
        for (std::int64_t a = from; a < to;) {
            const std::int64_t k = a / span;
            const std::int64_t b = std::min(to, (k + 1) * span);
            // State k is the clock before the stretch's first sector and state k + 1 the clock of
            // its last sample; both being whole sectors of the file, equal dates mean one day.
            const bool one_day = k + 1 < static_cast<std::int64_t>(checkpoints_.size()) && (k + 1) * span <= total_ &&
                                 date_of(static_cast<std::size_t>(k)) == date_of(static_cast<std::size_t>(k + 1));
            if (!one_day) stretches.emplace_back(a, b);
            a = b;
        }
        struct Found {
            std::uint16_t first = 0, last = 0;
            std::vector<std::pair<std::int64_t, std::uint16_t>> changes;
        };
        std::vector<Found> found(stretches.size());
        const auto m = static_cast<std::size_t>(std::min(span, to - from));
        parallel_blocks(static_cast<std::int64_t>(stretches.size()), 1, [&](std::int64_t s0, std::int64_t s1) {
            std::vector<std::uint16_t> day(m);
            std::vector<std::uint8_t> bytes(5 * m);
            const TimePlaneSlice out{day.data(), bytes.data(), bytes.data() + m, bytes.data() + 2 * m,
                                     bytes.data() + 3 * m, bytes.data() + 4 * m};
            for (std::int64_t x = s0; x < s1; ++x) {
                const auto [a, b] = stretches[static_cast<std::size_t>(x)];
                replay(a, b, out, PlaneBytes::Copied, false);
                Found& f = found[static_cast<std::size_t>(x)];
                f.first = f.last = day[0];
                for (std::int64_t j = 1; j < b - a; ++j) {
                    const std::uint16_t v = day[static_cast<std::size_t>(j)];
                    if (v != f.last) {
                        f.last = v;
                        f.changes.emplace_back(a + j, v);
                    }
                }
            }
        });
        std::uint16_t first = 0;
        std::uint8_t bytes[5];
        replay(from, from + 1, {&first, bytes, bytes + 1, bytes + 2, bytes + 3, bytes + 4}, PlaneBytes::Copied, false);
        r.first = first;
        std::uint16_t previous = r.first;
        for (std::size_t x = 0; x < stretches.size(); ++x) {
            const Found& f = found[x];
            if (f.first != previous) r.changes.emplace_back(stretches[x].first, f.first);
            r.changes.insert(r.changes.end(), f.changes.begin(), f.changes.end());
            previous = f.last;
        }
        return r;
    }

private:
    // True when the states kept cover every sector a replay up to sample `to` passes: such a
    // replay adds none.
    bool states_cover(std::int64_t to) const {
        const std::int64_t last_sector = std::min(units_, (to + n_ - 1) / n_);
        return static_cast<std::int64_t>(checkpoints_.size()) * clock_checkpoint_sectors >= last_sector;
    }

    void open_once() {
        if (opened_) return;
        opened_ = true;
        // A file that cannot be opened again reads as one that ends after its headers: every
        // sample then takes the clock's start values, as the header pass gives samples past the
        // end of the file.
        file_.open(path_);
    }

    // Samples [from, to) of the planes replayed from the nearest kept state before them; the
    // caller holds the lock (or runs beside others that replay only). `keep_states` keeps the
    // states of sectors not kept yet.
    void replay(std::int64_t from, std::int64_t to, const TimePlaneSlice& out, PlaneBytes bytes, bool keep_states) {
        const std::int64_t wanted = from / n_;
        const auto k =
            std::min<std::size_t>(static_cast<std::size_t>(wanted / clock_checkpoint_sectors), checkpoints_.size() - 1);
        SectorClockState st = checkpoints_[k];
        std::int64_t u = static_cast<std::int64_t>(k) * clock_checkpoint_sectors;
        std::int64_t i = u * n_;
        // Writes day, hour, minute, month and year of the clock over samples [a, b) where they
        // fall inside the window.
        const auto run_out = [&](std::int64_t a, std::int64_t b, const PlaneClock& clk) {
            a = std::max(a, from);
            b = std::min(b, to);
            if (b <= a) return;
            const auto at = static_cast<std::size_t>(a - from);
            const auto len = static_cast<std::size_t>(b - a);
            std::fill_n(out.day + at, len, static_cast<std::uint16_t>(clk.day));
            std::memset(out.hour + at, clk.hour, len);
            std::memset(out.minute + at, clk.minute, len);
            std::memset(out.month + at, clk.month, len);
            std::memset(out.year + at, clk.year - 2000, len);
        };
        const auto second_out = [&](std::int64_t x, int value) {
            if (x >= from && x < to) out.second[static_cast<std::size_t>(x - from)] = static_cast<std::uint8_t>(value);
        };
        const std::int64_t last_sector = std::min(units_, (to + n_ - 1) / n_);
        // The samples of a split just decoded are read where the file is mapped (copying them a
        // second time would double the bytes a split switch reads); every other replay copies
        // the sectors through one buffer. A replay of much of the file always does.
        const bool mapped = bytes == PlaneBytes::Mapped && last_sector - u <= mapped_replay_sectors;
        const std::int64_t first_sector = u;
        SectorStream stream(file_, data_start + u * sector_bytes, mapped ? 0 : std::max<std::int64_t>(last_sector - u, 0));
        const auto next_sector = [&]() -> const std::uint8_t* {
            if (!file_.is_open()) return nullptr;
            if (!mapped) return stream.next();
            const std::int64_t at = data_start + u * sector_bytes;
            return file_.has(at, sector_bytes) ? file_.data() + at : nullptr;
        };
        PlaneClock& clk = st.clk;
        while (u < units_ && i + n_ <= total_ && i < to) {
            if (keep_states && u % clock_checkpoint_sectors == 0 &&
                static_cast<std::size_t>(u / clock_checkpoint_sectors) == checkpoints_.size())
                checkpoints_.push_back(st);
            const std::uint8_t* s = next_sector();
            if (s == nullptr) break;
            if (i + n_ <= from) {
                // A sector before the window: only its effect on the clock counts.
                pass_sector(st, s, n_, ticks_.data());
                i += n_;
                ++u;
                continue;
            }
            enter_sector(st, s);
            int remembered = s[0];
            int last_second = s[0];
            std::int64_t run = i;
            second_out(i++, s[0]);
            for (int k2 = 1; k2 < n_; ++k2, ++i) {
                const int tick = s[ticks_[static_cast<std::size_t>(k2)]];
                if (tick < remembered) {
                    // The tick wrapped: the minute advances (and with it maybe hour and day).
                    run_out(run, i, clk);
                    clk.next_minute();
                    run = i;
                    remembered = 0;
                    last_second = 0;
                } else {
                    remembered = tick;
                    last_second = tick;
                }
                second_out(i, last_second);
            }
            run_out(run, i, clk);
            clk.second = last_second;
            st.running_hour = clk.hour;
            ++u;
        }
        // The mapped sectors are let go again: a run of splits keeps the pages of none of them.
        if (mapped) file_.release_pages(data_start + first_sector * sector_bytes, (u - first_sector) * sector_bytes);
        // Samples past the last whole sector keep the last clock.
        if (i < to) {
            run_out(i, to, clk);
            for (std::int64_t x = std::max(i, from); x < to; ++x) second_out(x, clk.second);
        }
    }

    static constexpr std::int64_t mapped_replay_sectors = 65536;  // 32 MiB
    std::string path_;
    MappedFile file_;
    bool opened_ = false;
    int n_;
    std::array<std::int16_t, 64> ticks_;
    std::int64_t units_, total_;
    std::vector<SectorClockState> checkpoints_;  // the state before sector k * clock_checkpoint_sectors
    std::shared_mutex mutex_;
};

// The estimated rate: samples in the first whole second after the start second.
int rate_from_seconds(TimePlaneSource& source, std::int64_t total) {
    constexpr std::int64_t block = 4096;
    std::vector<std::uint16_t> day(block);
    std::vector<std::uint8_t> bytes(5 * block);
    const TimePlaneSlice out{day.data(), bytes.data(), bytes.data() + block, bytes.data() + 2 * block,
                             bytes.data() + 3 * block, bytes.data() + 4 * block};
    RateDetector rate;
    for (std::int64_t from = 0; from < total && !rate.done; from += block) {
        const std::int64_t len = std::min(block, total - from);
        source.fill(from, from + len, out, PlaneBytes::Copied);
        for (std::int64_t j = 0; j < len && !rate.done; ++j) rate.feed(out.second[static_cast<std::size_t>(j)]);
    }
    return rate.rate();
}

// The planes of a sector file are left to be built from the file when something reads them.
void second_pass_sectors(Context& cx, const SectorGeometry& g, std::int64_t units,
                         std::vector<SectorClockState> clock) {
    const std::int64_t total = cx.count;
    auto source =
        std::make_shared<SectorClockSource>(cx.path, g, keeps_calendar(cx.flags()), units, total, std::move(clock));
    cx.in().freq_ctr = rate_from_seconds(*source, total);
    cx.store.defer_time_planes(total, std::move(source));
}

int time_offset(const InputState& in) {
    const LayoutFlags& f = in.flags;
    int t = f.acc ? 7 : 1;
    if (f.fly_wire_loaded) t += 12;
    if (f.mag) t += 6;
    if (f.tmp) t += 2;
    if (f.prs) t += 4;
    if (f.anlg) t += 2;
    if (f.mag_speed_sensor) t += f.keller ? 2 : 4;
    if (f.fly_wire_loaded) t = 25;
    if (f.fire_wire_tp) t += 8;
    return t;
}

Extent first_pass_records(Context& cx, int t) {
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    const MappedFile& file = cx.file;
    const int bl = in.byte_length;
    const int per_sector = static_cast<int>(sector_bytes / bl);
    Extent e;
    RateDetector rate;
    int previous_hour = -1;
    int day = 1;
    std::int64_t sector = data_start;
    bool ended = false;
    while (!ended && file.has(sector, bl)) {
        for (int r = 0; r < per_sector; ++r) {
            const std::int64_t off = sector + static_cast<std::int64_t>(r) * bl;
            if (!file.has(off, bl)) {
                e.end_offset = off;
                ended = true;
                break;
            }
            const std::uint8_t* rec = file.data() + off;
            if (e.units == 0) {
                in.marker_a = rec[bl - 1];
                in.marker_b = rec[0];
                if (in.marker_a == 0 && in.marker_b == 0) {
                    f.dud_file = true;
                    e.end_offset = off;
                    ended = true;
                    break;
                }
            } else if (rec[bl - 1] != in.marker_a || rec[0] != in.marker_b) {
                e.end_offset = off;
                ended = true;
                break;
            }
            const int sec = rec[t], min = rec[t + 1], hour = rec[t + 2];
            if (e.units == 0) {
                in.start_time = {1, hour, min, sec};
            } else if (hour < previous_hour) {
                ++day;
            }
            previous_hour = hour;
            in.stop_time = {day, hour, min, sec};
            rate.feed(sec);
            ++e.units;
            if (e.units % 50000 == 0) cx.progress(e.units);
            if (e.units % 16384 == 0 && cx.stop_at(off)) {
                ended = true;
                break;
            }
        }
        sector += sector_bytes;
        if (!ended) e.end_offset = sector;
    }
    in.freq_ctr = rate.rate();
    return e;
}

void second_pass_records(Context& cx, int t, std::int64_t units) {
    DayCounterInfo& d = cx.store.day_counter_info();
    const int bl = cx.in().byte_length;
    const int per_sector = static_cast<int>(sector_bytes / bl);
    PlaneClock clk;
    int previous_hour = -1;
    std::int64_t i = 0;
    for (; i < units && i < d.samples; ++i) {
        const std::int64_t off = data_start + (i / per_sector) * sector_bytes + (i % per_sector) * bl;
        const std::uint8_t* rec = cx.file.data() + off;
        clk.second = rec[t];
        clk.minute = rec[t + 1];
        clk.hour = rec[t + 2];
        if (previous_hour >= 0 && clk.hour < previous_hour) ++clk.day;
        previous_hour = clk.hour;
        put_plane_time(d, i, clk);
        if (i % 65536 == 0 && cx.stop_at(off)) return;
    }
    for (; i < d.samples; ++i) put_plane_time(d, i, clk);
}

// ---- GPS block -----------------------------------------------------------------------------

void read_gps_block(Context& cx, std::int64_t first_fix) {
    InputState& in = cx.in();
    in.gps_fixes.clear();
    int day = 1;
    int previous_hour = -1;
    for (int j = 0; j < max_gps_fixes; ++j) {
        const std::int64_t off = first_fix + (j / fixes_per_sector) * sector_bytes + (j % fixes_per_sector) * 36;
        if (!cx.file.has(off, 36)) break;
        const std::uint8_t* r = cx.file.data() + off;
        if (r[0] == '6' && r[1] == '9') break;
        GpsFix fix = decode_gps_fix_record(r);
        const int hour = fix.accum_time / 3600;
        if (previous_hour >= 0 && hour < previous_hour) ++day;
        previous_hour = hour;
        fix.day = day;
        fix.month = 1;
        fix.year = 2016;
        in.gps_fixes.push_back(fix);
    }
    for (std::size_t k = 0; k < in.gps_fixes.size(); ++k) {
        const int next = k + 1 < in.gps_fixes.size() ? in.gps_fixes[k + 1].accum_time : in.gps_fixes[k].accum_time;
        in.gps_fixes[k].time_diff = std::abs(next - in.gps_fixes[k].accum_time);
    }
    ControlEdits& c = cx.shows;
    const int n = static_cast<int>(in.gps_fixes.size());
    c.set_text(ctl::number_GPS, int_text(n));
    c.set_range(ctl::GPS_left, 0, std::max(0, n - 1));
    c.set_value(ctl::GPS_left, 0);
    c.set_range(ctl::GPS_right, 0, std::max(0, n - 1));
    c.set_value(ctl::GPS_right, std::max(0, n - 1));
    c.set_range(ctl::GPS_slide, 0, std::max(0, n - 1));
    c.set_value(ctl::GPS_slide, n / 2);
}

int undersample_ratio(const LayoutFlags& f) {
    if (f.graphene_bendy_sensor) return 52;
    if (f.tobrey) return 43;
    if (f.acc_mag_32gb) return 38;
    if (f.new_flywire_2) return 23;
    if (f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load || f.pebble_acc_mag_temp_pressure_40130404) return 54;
    return 0;
}

}  // namespace

void analyse_logger_text(Context& cx) {
    if (!cx.holds(data_start, "the two logger header sectors")) return;
    const std::uint8_t* const sectors = cx.file.data();
    const FirstSector first = read_first_sector(cx, sectors);
    const int samples = read_second_sector(cx, sectors + sector_bytes, first);
    InputState& in = cx.in();
    LayoutFlags& f = cx.flags();
    in.samples_per_sector = samples;

    if (f.GPS_recovery && f.gps_transfer) {
        // The file holds GPS fixes only: they start in the first record.
        read_gps_block(cx, data_start);
        cx.prompts.message(
            "GPS Recovery initiated. Please select destination directory and click \"Export GPS files\" to save these "
            "to disk.");
        return;
    }

    Extent extent;
    int t = 0;
    const SectorGeometry& g = sector_geometry(sector_kind(f));
    std::vector<SectorClockState> clock;
    if (samples > 0 && g.samples == samples) {
        extent = first_pass_sectors(cx, g, clock);
        cx.count = sector_file_samples(extent.units, samples);
    } else if (samples == 0 && in.byte_length > 5) {
        t = time_offset(in);
        if (t + 2 >= in.byte_length - 1 || in.byte_length > sector_bytes) {
            cx.fail("the header describes records of " + int_text(in.byte_length) +
                    " bytes that have no room for their time.");
            return;
        }
        extent = first_pass_records(cx, t);
        cx.count = extent.units;
    } else {
        cx.fail("the header names no logger layout this program reads (structure code \"" + printable_bytes(in.structure_code) + "\").");
        return;
    }
    if (f.dud_file || cx.cancelled) {
        cx.count = 0;
        return;
    }

    cx.shows.set_text(ctl::select_file_to_convert_button, "Analysing Stage 2/2");
    if (samples > 0) {
        if (!allocate_marked_events(cx, cx.count)) return;
        second_pass_sectors(cx, g, extent.units, std::move(clock));
    } else {
        if (!allocate_planes(cx, cx.count, 2, 17, true)) return;
        second_pass_records(cx, t, extent.units);
    }
    if (cx.cancelled) return;
    in.undersample_load_ratio = undersample_ratio(f);
    if (f.gps_transfer) read_gps_block(cx, extent.end_offset);

    ControlEdits& c = cx.shows;
    c.set_text(ctl::start_d, int_text(in.start_time.day));
    c.set_text(ctl::start_h, int_text(in.start_time.hour));
    c.set_text(ctl::start_m, int_text(in.start_time.minute));
    c.set_text(ctl::start_s, int_text(in.start_time.second));
    c.set_text(ctl::stop_d, int_text(in.stop_time.day));
    c.set_text(ctl::stop_h, int_text(in.stop_time.hour));
    c.set_text(ctl::stop_m, int_text(in.stop_time.minute));
    c.set_text(ctl::stop_s, int_text(in.stop_time.second));
}

}  // namespace vekt::header
