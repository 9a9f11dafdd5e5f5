#pragma once
// The column table of the text export: which columns a file has, their header texts and the
// cells of one sample. The enabled columns are planned once per file from the choice mirrors;
// rows are then written straight from the channel store.
//
// Every real-number column keeps one format in every row, whatever the writer's number state: a
// table holding a "Date-Time", "Time hh:mm:ss.ddd" or smoothed-pressure column writes all its
// real numbers in fixed notation, any other table in general notation; the GPS positions carry
// 8 digits, the GPS velocities 4, the dead-reckoning positions 16 and every other real number 6.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "export/export_mirrors.h"
#include "export/save_inputs.h"
#include "export/table_writer.h"
#include "store/channel_store.h"

namespace vekt {

struct TextTableSetup {
    const ChannelStore* store = nullptr;
    const ExportMirrors* mirrors = nullptr;
    const SaveInputs* in = nullptr;
    bool extended = true;       // "Save items listed in extended"
    bool multisession = false;  // `multi_header_cb`
    bool master = false;        // the multisession master table instead of an export file
    std::int64_t o = 0;         // whole-file number of the split's first sample
    std::int32_t counter = 0;   // `multi_counter` at the start of the export
    std::string file_name_cell; // text of `save_file_name_tb`
    // The master table of a bookmark multisession: "Category" (and, outside the short layout,
    // "Bookmark number") after the sample numbers, no behaviour columns; the short layout
    // ("Viro-Ruzi") also leaves out the smoothed copies and the GPS fix and velocity cells.
    bool bookmark_master = false;
    bool short_layout = false;
    std::string category_cell;
    std::int64_t bookmark_number = 0;  // counted from 1
};

class TextTable {
public:
    explicit TextTable(const TextTableSetup& setup);

    // The header texts of the enabled columns, in table order.
    std::vector<std::string> headers() const;
    void write_header(TableWriter& w) const;
    // The cells of split sample i, each followed by a tab, then the line end.
    void write_row(TableWriter& w, std::int64_t i);
    // Sets what rows remember of the row written before them (the single-fix GPS columns print a
    // fix once per second) as if sample `previous` had just been written: a block of rows
    // formatted apart then reads exactly as it would after that row.
    void continue_after(std::int64_t previous);
    // Forgets the row written before: the next row starts afresh (a new block of rows).
    void restart_tracker() { have_prev_second_ = false; }
    // The "Counter" cell of the rows written next (the master table counts its rows).
    void set_counter(std::int32_t c) { s_.counter = c; }

    // Cell kinds of the column table (public so the table can be plain data).
    enum class Kind {
        Counter, TotalNo, LocalNo, Behaviour, IntChannels, FileName, RawIdent, Scaled, FlyCopies,
        DateTime, Date, SepDMY, Time, TimeMs, TwoDigit, Battery, AccVecSum, AccSmVecSum,
        TurningPoints, SmoothedPressure, GpsFull, GpsSingle, Bitwise, DeadReckoning, Differentials,
        BookmarkCells, GpsPosition,
    };
    struct Column {
        Kind kind;
        int n = 0;                                    // channels used
        std::array<const std::int32_t*, 6> ch{};      // channel planes of the split
        std::array<double, 6> offset{};               // subtracted before scaling
        double divisor = 1.0;
        std::vector<std::string> headers;
    };
    struct ColumnRow;

private:
    void plan(const ColumnRow& row_def);
    void master_headers(int row, std::vector<std::string>& headers) const;
    void shorten_for_bookmarks(int row, Column& c) const;

    // A real cell of this table with `precision` digits (significant, or after the point).
    void real(TableWriter& w, double v, int precision = 6) const { w.cell_real_as(v, fixed_, precision); }

    TextTableSetup s_;
    std::vector<Column> cols_;
    bool fixed_ = false;  // fixed notation for every real number of the table
    std::int32_t prev_second_ = 0;
    bool have_prev_second_ = false;
};

}  // namespace vekt
