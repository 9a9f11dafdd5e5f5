// The card tools on disk images made here (partition table, FAT16 file system, the logger's
// sectors past it): the guided extraction against dd of the same sectors, the search for every
// recording with its length, pieces past the per-file limit, reads that meet the end of the card,
// the emergency extraction, the copy of one recording, the whole-card dump, the two repairs of
// sector files, and bad cards, each leaving the card as it was and no partial output.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "export/sd_card.h"
#include "platform/block_devices.h"
#include "platform/raw_volume.h"
#include "support/sd_card_image.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;
using fixtures::FixtureOptions;

// The markers m10 and m11 end up in bytes 10 and 11 of the data sectors, the two bytes the
// emergency extraction test compares with 0x5A and 0xA5. A test that puts several recordings on
// one card passes a different pair for each.
fixtures::LoggerFixture recording(int units, std::uint8_t m10 = 0x5A, std::uint8_t m11 = 0xA5) {
    FixtureOptions o;
    o.layout = FixtureLayout::SWL;
    o.data_units = units;
    o.marker_a = m10;
    o.marker_b = m11;
    o.keep_truth = false;
    return fixtures::make_logger_fixture(o);
}

// A directory iterator gives entries in no fixed order, so the names are sorted before they are
// compared with a literal list. Subfolders would be listed too, which makes an empty result proof
// that a run left nothing at all behind.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// A FAT16 card image in its own temporary folder. The order of the members matters: image is
// initialised from d, so d has to be declared first. Tests change the image through its path and
// open it afterwards.
struct Card {
    TempDir d;
    std::string image = d.file("card.img");
    explicit Card(std::int64_t sectors) {
        // make_fat16_card answers with an empty string on success. The check is an EXPECT because
        // the ASSERT macros return from the function they stand in, which a constructor does not
        // allow.
        const std::string failed = make_fat16_card(d, image, sectors);
        EXPECT_EQ(failed, "") << "the image tool that failed";
    }
    // Hands the caller a new volume on the image. A failed open is recorded with its reason but
    // does not end the test here, since ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<RawVolume> open() {
        auto v = std::make_unique<RawVolume>();
        EXPECT_TRUE(v->open(image)) << v->open_error();
        return v;
    }
};

TEST(SdCard, GuidedExtractionEqualsDdOfTheRecordingUpToItsEndSector) {
    Card card(12'000);
    const auto fx = recording(60);
    constexpr std::int64_t H = 7'000;
    // From here the card holds the header at 7,000, the 'T','T' sector at 7,001, the settings
    // sector at 7,002, 60 data sectors at 7,003 to 7,062 and the end sector at 7,063.
    put_guided_recording(card.image, H, fx, "kruv");
    // Sectors of another recording follow the end sector: they are not part of this one.
    for (int k = 0; k < 20; ++k) put_card_sectors(card.image, H + 3 + 61 + k, card_sector('x', 0x11, 0x22));
    // The whole image is kept in memory so that the last check can show that neither the header
    // search nor the extraction changed a byte of the card.
    const std::string before = read_text_file(card.image);

    auto vp = card.open();
    RawVolume& v = *vp;
    const CardHeader found = find_card_header(v, true, true);
    ASSERT_TRUE(found.ok) << found.message;
    EXPECT_EQ(found.header, H);
    EXPECT_EQ(found.first_data_distance, 1);
    EXPECT_FALSE(found.ksa);
    EXPECT_TRUE(found.area.partitioned);
    EXPECT_EQ(found.area.partition_start, card_partition_start);
    // The scan has to begin inside the partition, past its first sector, and not at the start of
    // the card.
    EXPECT_GT(found.area.scan_start, card_partition_start);
    EXPECT_LT(found.area.scan_start, card_partition_start + card_partition_sectors);

    TempDir out;
    const CardRun r = extract_card_recording(v, found, out.path().string(), "seal");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.sectors, 61);  // 60 data sectors and the end sector
    EXPECT_EQ(r.note, "");
    EXPECT_EQ(files_in(out.path()), std::vector<std::string>{"seal.txt"});

    TempDir ref;
    const std::string expected = ref.file("dd.txt");
    // The expected file is the header twice and then the run from H + 3. The sectors at H + 1 and
    // H + 2 are left out of it, so it has 2 + 61 = 63 sectors.
    ASSERT_TRUE(dd_append(card.image, H, 1, expected));
    ASSERT_TRUE(dd_append(card.image, H, 1, expected));
    ASSERT_TRUE(dd_append(card.image, H + 3, 61, expected));
    EXPECT_TRUE(same_by_cmp(out.file("seal.txt"), expected));
    EXPECT_EQ(read_text_file(card.image), before);
}

TEST(SdCard, RecordingPastFourGigabytesIsReachedAndTheCardIsOpenedForReadingOnly) {
    // A sparse 5 GB card whose partition begins past 4 GB: every position is past 32 bits.
    TempDir d;
    const std::string image = d.file("big.img");
    // The header lies at sector 9,005,000, which is byte 4,610,560,000. That is more than
    // 4,294,967,296, so a position cut to 32 bits would land near the start of the card and the
    // header would not be found.
    constexpr std::int64_t start = 9'000'000, H = start + 5'000;
    ASSERT_EQ(make_fat16_card(d, image, 10'000'000, start), "");
    const auto fx = recording(40);
    put_guided_recording(image, H, fx, "kRUV");
    RawVolume v;
    ASSERT_TRUE(v.open(image)) << v.open_error();
    // The LL suffix makes the product 64 bits wide: 5,120,000,000 does not fit in an int.
    EXPECT_EQ(v.size_bytes(), 10'000'000LL * 512);
    // The descriptor the card is read through is open for reading only.
    int modes = 0, found = 0;
    // Looks through the open descriptors of this very process for those whose link leads to the
    // image. The error code overload gives an empty path for a descriptor that cannot be read,
    // such as one closed meanwhile, and the comparison then skips it.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(e.path(), ec) != std::filesystem::path(image)) continue;
        std::ifstream info("/proc/self/fdinfo/" + e.path().filename().string());
        std::string key;
        while (info >> key)
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                // The kernel prints the flags in octal, hence base 8. O_ACCMODE keeps just the
                // access mode and drops the other open flags, which would otherwise make the
                // comparison with O_RDONLY fail.
                modes |= static_cast<int>(std::stol(octal, nullptr, 8)) & O_ACCMODE;
                ++found;
            }
    }
    // O_RDONLY is 0 on Linux, the same value modes starts with, so the next check means something
    // only once a descriptor has been found. Exactly one also shows that the image is not held
    // open a second time.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(modes, O_RDONLY);

    const CardHeader h = find_card_header(v, true, true);
    ASSERT_TRUE(h.ok) << h.message;
    EXPECT_EQ(h.area.partition_start, start);
    EXPECT_EQ(h.header, H);
    // The number in this console line is the byte position, H * 512 = 4,610,560,000. The signature
    // is shown in capitals although the card carries it as "kRUV".
    EXPECT_EQ(h.console[1], "KRUV at sector " + std::to_string(H * 512));
    TempDir out;
    const CardRun r = extract_card_recording(v, h, out.path().string(), "far");
    ASSERT_TRUE(r.ok) << r.message;
    const std::string expected = out.file("expected");
    // 41 is the 40 data sectors and the end sector.
    ASSERT_TRUE(dd_append(image, H, 1, expected) && dd_append(image, H, 1, expected) && dd_append(image, H + 3, 41, expected));
    EXPECT_TRUE(same_by_cmp(out.file("far.txt"), expected));
}

TEST(SdCard, KsaRecordingIsExtractedUpToTheFirstSectorNotOfItsBlocks) {
    Card card(9'000);
    constexpr std::int64_t H = 7'000;
    std::vector<std::uint8_t> header(512, ' ');
    // The sectors are built by hand here, as this kind of recording does not come from the
    // fixture. Byte 19 of the header and byte 7 of the blocks written below carry the same 'q'.
    std::copy_n("kruvvK", 6, header.begin());
    header[19] = 'q';
    put_card_sectors(card.image, H, header);
    put_card_sectors(card.image, H + 1, card_sector(' ', 'T', 'T'));
    put_card_sectors(card.image, H + 2, card_sector('s', 0, 0));
    for (std::int64_t s = H + 3; s <= H + 15; ++s) {
        // The low bits of the sector number fill the block, so the 13 blocks differ from one
        // another and a lost, repeated or swapped one shows in the comparison.
        std::vector<std::uint8_t> b(512, static_cast<std::uint8_t>(s & 0x7f));
        // Sectors H + 3 to H + 14 begin with ':' except H + 13, which begins with ';' and carries
        // the numbers 1 to 6 in bytes 1 to 6. H + 15 begins with 'x' and is the first that is not
        // a block.
        b[0] = s == H + 13 ? ';' : (s == H + 15 ? 'x' : ':');
        b[7] = 'q';
        // The temporary vector lives until the end of the full expression, so its iterator stays
        // valid for the whole copy.
        if (s == H + 13) std::copy_n(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}.begin(), 6, b.begin() + 1);
        put_card_sectors(card.image, s, b);
    }
    // One more sector filled with ':' lies behind the foreign one. It must stay out of the file:
    // the run ends at H + 15 and does not pick up again.
    put_card_sectors(card.image, H + 16, card_sector(':', 'q', 'q'));
    auto vp = card.open();
    const CardHeader found = find_card_header(*vp, true, true);
    ASSERT_TRUE(found.ok) << found.message;
    EXPECT_TRUE(found.ksa);
    TempDir out;
    const CardRun r = extract_card_recording(*vp, found, out.path().string(), "seal");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(files_in(out.path()), std::vector<std::string>{"seal.ksa"});
    const std::string disk = read_text_file(card.image);
    // Unlike the .txt form, the header stands here once and the settings sector at H + 2 is kept.
    // The 14 sectors are H + 2 to H + 15, so the 'x' sector that ends the run is itself copied.
    EXPECT_EQ(read_text_file(out.file("seal.ksa")), disk.substr(H * 512, 512) + disk.substr((H + 2) * 512, 14 * 512));
    EXPECT_EQ(r.sectors, 14);
    // Bytes 4 to 6 of the ';' block are printed first, as 4/5/6, and bytes 1 to 3 after them, as
    // 1:2:3.
    EXPECT_NE(std::find(r.console.begin(), r.console.end(), "Transfer completed at --> 4/5/6 1:2:3"), r.console.end());
}

TEST(SdCard, SearchListsEveryRecordingWithItsLength) {
    Card card(12'000);
    struct Rec {
        std::int64_t at;
        int units;
        std::string signature;
        std::uint8_t m10, m11;
    };
    // The signatures differ in case and must all be found. Each recording has its own marker pair,
    // and the gaps between them are wide enough that none overwrites the next: the first, of 40
    // units, has 500 sectors of room.
    const std::vector<Rec> recs = {{6'600, 40, "KRUV", 1, 106}, {7'100, 25, "kruv", 2, 7}, {9'990, 7, "KrUv", 3, 9}};
    for (const Rec& r : recs) {
        const auto fx = recording(r.units, r.m10, r.m11);
        // The 40:13:4:4 layout: the sector file as it is, header first.
        std::vector<std::uint8_t> bytes = fx.bytes;
        for (std::size_t k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>(r.signature[k]);
        put_card_sectors(card.image, r.at, bytes);
    }
    auto vp = card.open();
    RawVolume& v = *vp;
    const CardSearch s = search_card_recordings(v);
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(s.signatures, 3);
    ASSERT_EQ(s.datasets.size(), recs.size());
    // The list must come in the order of the card, and the length is the count of data units,
    // without the header or the other sectors around them.
    for (std::size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(s.datasets[i].header, recs[i].at);
        EXPECT_EQ(s.datasets[i].sectors, recs[i].units) << i;
    }

    // The copy of the second: header and its sectors + 2, then the last once more with 0, 0 markers.
    TempDir out;
    const CardRun c = copy_card_recording(v, s.datasets[1], out.file("text.txt"));
    ASSERT_TRUE(c.ok) << c.message;
    const std::string got = read_text_file(out.file("text.txt"));
    const std::string disk = read_text_file(card.image);
    // For the 25 units of the second recording this is 27 sectors from 7,100 on. With the repeated
    // last sector, whose bytes 10 and 11 are cleared, the copy has 28.
    std::string expected = disk.substr(7'100 * 512, (25 + 2) * 512);
    std::string last = expected.substr(expected.size() - 512);
    last[10] = 0;
    last[11] = 0;
    EXPECT_EQ(got, expected + last);
}

TEST(SdCard, RecordingLongerThanTheLimitGoesOnInFurtherPiecesEachWithTheHeaderTwice) {
    Card card(12'000);
    const auto fx = recording(50);
    constexpr std::int64_t H = 8'000;
    put_guided_recording(card.image, H, fx, "Kruv");
    auto vp = card.open();
    RawVolume& v = *vp;
    const CardHeader found = find_card_header(v, true, true);
    ASSERT_TRUE(found.ok) << found.message;
    TempDir out;
    // A limit of 20 replaces the default so that a small card is enough. There are 51 sectors to
    // copy, which two files of 20 cannot hold, so a third is needed. The first file keeps the
    // plain name and numbering starts at _2.
    const CardRun r = extract_card_recording(v, found, out.path().string(), "long", 20);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(files_in(out.path()), (std::vector<std::string>{"long.txt", "long_2.txt", "long_3.txt"}));
    const std::string disk = read_text_file(card.image);
    const std::string header = disk.substr(H * 512, 512);
    std::string data;
    for (const char* name : {"long.txt", "long_2.txt", "long_3.txt"}) {
        const std::string piece = read_text_file(out.file(name));
        // substr throws when its start lies past the end of the string, so a piece shorter than
        // its two headers has to end the test here.
        ASSERT_GE(piece.size(), 1024u);
        EXPECT_EQ(piece.substr(0, 512), header) << name;
        EXPECT_EQ(piece.substr(512, 512), header) << name;
        data += piece.substr(1024);
    }
    // With the headers taken off, the pieces joined together must equal the unbroken run on the
    // card, so no sector is lost or repeated where one file ends and the next begins.
    EXPECT_EQ(data, disk.substr((H + 3) * 512, 51 * 512));
}

TEST(SdCard, ReadsStopAtTheEndOfTheCardAndSayHowMuchWasRead) {
    // The recording runs to the last sector of the card, without its end sector.
    constexpr std::int64_t H = 7'000, total = 7'040;
    Card card(total);
    const auto fx = recording(100);
    put_guided_recording(card.image, H, fx, "kruv");
    // Writing 100 units from sector 7,000 on makes the image longer than 7,040 sectors. It is cut
    // back before it is opened, so that the card ends in the middle of the data.
    ASSERT_EQ(::truncate(card.image.c_str(), total * 512), 0);
    auto vp = card.open();
    RawVolume& v = *vp;
    const CardHeader found = find_card_header(v, true, true);
    ASSERT_TRUE(found.ok) << found.message;
    TempDir out;
    const CardRun r = extract_card_recording(v, found, out.path().string(), "cut");
    ASSERT_TRUE(r.ok) << r.message;
    // 7,040 - 7,000 - 3 = 37 sectors, from 7,003 to 7,039. Meeting the end of the card counts as
    // success: ok is set and the shortfall is told in the note.
    EXPECT_EQ(r.sectors, total - H - 3);
    EXPECT_EQ(r.note, "The card ends at sector 7039, before the end of the recording: 37 sectors were read.");
    const std::string disk = read_text_file(card.image);
    EXPECT_EQ(read_text_file(out.file("cut.txt")).substr(1024), disk.substr((H + 3) * 512));

    // The whole-card dump: every sector, then the last once more.
    const CardRun dump = dump_card(v, out.file("textrecov.txt"));
    ASSERT_TRUE(dump.ok) << dump.message;
    // The count is that of the card, 7,040, while the file has 7,041 sectors because the last one
    // is written twice.
    EXPECT_EQ(dump.sectors, total);
    EXPECT_EQ(read_text_file(out.file("textrecov.txt")), disk + disk.substr(disk.size() - 512));
}

TEST(SdCard, EmergencyExtractionKeepsOnlyTheSectorsCarryingTheRecordingsMarkers) {
    Card card(9'000);
    constexpr std::int64_t H = 7'000;
    const auto fx = recording(30);
    std::vector<std::uint8_t> bytes = fx.bytes;
    for (std::size_t k = 0; k < 4; ++k) bytes[k] = static_cast<std::uint8_t>("kRuV"[k]);
    // The recording is written as the plain sector file, header first, and not in the guided
    // layout. The header is accordingly searched for with both flags false.
    put_card_sectors(card.image, H, bytes);
    // Foreign sectors among the data.
    for (std::int64_t s : {H + 5, H + 9, H + 10}) put_card_sectors(card.image, s, card_sector('f', 0x33, 0x44));
    auto vp = card.open();
    RawVolume& v = *vp;
    const CardHeader found = find_card_header(v, false, false);
    ASSERT_TRUE(found.ok) << found.message;
    TempDir out;
    const CardRun r = extract_card_emergency(v, found, out.path().string());
    ASSERT_TRUE(r.ok) << r.message;
    const std::string disk = read_text_file(card.image);
    // The header and the sector after it are taken whatever their markers are. From H + 2 to the
    // end of the card a sector counts only if bytes 10 and 11 both match.
    std::string expected = disk.substr(H * 512, 1024);
    for (std::int64_t s = H + 2; s < 9'000; ++s) {
        const std::string sec = disk.substr(static_cast<std::size_t>(s) * 512, 512);
        if (static_cast<std::uint8_t>(sec[10]) == 0x5A && static_cast<std::uint8_t>(sec[11]) == 0xA5) expected += sec;
    }
    EXPECT_EQ(read_text_file(out.file("2GB_emergency_extract.txt")), expected);
    // Its fixed window reaches far past this card: it stops at the end and says so, without the
    // second file.
    EXPECT_EQ(r.sectors, 9'000 - H - 2);
    EXPECT_EQ(r.note, "The card ends at sector 8999, before the end of the recording: 1998 sectors were read.");
    EXPECT_EQ(files_in(out.path()), std::vector<std::string>{"2GB_emergency_extract.txt"});
}

TEST(SdCard, BadCardsAreNamedWithTheReasonAndLeaveNoFile) {
    // All the cases share this folder, so the single check at the end shows that none of them left
    // a file in it.
    TempDir out;
    // No header on the card.
    {
        Card card(8'000);
        auto vp = card.open();
        RawVolume& v = *vp;
        const CardHeader h = find_card_header(v, true, true);
        EXPECT_FALSE(h.ok);
        EXPECT_EQ(h.message, card_no_header_message);
    }
    // A header with no data behind it.
    {
        Card card(8'000);
        put_card_sectors(card.image, 7'000, card_header_of(recording(2), "KRUV"));
        // With the 'T','T' sector in place the header is accepted, and the lack of data comes to
        // light only in the extraction. Without that sector, as in the next case, the search
        // itself already refuses the header.
        put_card_sectors(card.image, 7'001, card_sector(' ', 'T', 'T'));
        auto vp = card.open();
        RawVolume& v = *vp;
        const CardHeader h = find_card_header(v, true, true);
        ASSERT_TRUE(h.ok) << h.message;
        const CardRun r = extract_card_recording(v, h, out.path().string(), "none");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, card_no_data_message);
    }
    // A header without its 'T','T' sector.
    {
        Card card(8'000);
        put_card_sectors(card.image, 7'000, card_header_of(recording(2), "KRUV"));
        auto vp = card.open();
        RawVolume& v = *vp;
        EXPECT_EQ(find_card_header(v, true, true).message, card_no_header_message);
    }
    // A card that is not there, a folder, an empty file.
    {
        RawVolume v;
        EXPECT_FALSE(v.open(out.file("missing.img")));
        EXPECT_NE(v.open_error().find("missing.img"), std::string::npos);
        EXPECT_NE(v.open_error().find("No such file"), std::string::npos);
        // The same volume object is opened again after a failure, and its error must then speak of
        // the latest attempt.
        EXPECT_FALSE(v.open(out.path().string()));
        EXPECT_NE(v.open_error().find("folder"), std::string::npos);
        TempDir e;
        { std::ofstream f(e.file("empty.img")); }
        // An empty file opens without error. That it holds no sectors is reported by the header
        // search.
        ASSERT_TRUE(v.open(e.file("empty.img")));
        EXPECT_EQ(find_card_header(v, true, true).message, "The card holds no sectors: nothing can be read from it.");
    }
    // An output folder that cannot be written: the write failure is named, nothing is left.
    {
        Card card(8'000);
        put_guided_recording(card.image, 7'000, recording(5), "kruv");
        auto vp = card.open();
        RawVolume& v = *vp;
        const CardHeader h = find_card_header(v, true, true);
        // The folder does not exist under out, so the output file cannot be created. The message
        // has to carry the full name of that file, with the .txt the extraction adds.
        const CardRun r = extract_card_recording(v, h, out.file("no/such/folder"), "x");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("no/such/folder/x.txt"), std::string::npos) << r.message;
        const CardRun d = dump_card(v, out.file("no/such/folder/textrecov.txt"));
        EXPECT_FALSE(d.ok);
    }
    EXPECT_TRUE(files_in(out.path()).empty());
}

TEST(SdCard, StoppedRunsLeaveNoFile) {
    Card card(12'000);
    put_guided_recording(card.image, 7'000, recording(3'000), "kruv");
    auto vp = card.open();
    RawVolume& v = *vp;
    const CardHeader h = find_card_header(v, true, true);
    ASSERT_TRUE(h.ok);
    TempDir out;
    int calls = 0;
    // The limit is passed only because the progress callback comes after it. The callback agrees
    // to the first call and refuses the second, so the run is stopped midway; 3,000 units make it
    // long enough to be asked twice.
    const CardRun r = extract_card_recording(v, h, out.path().string(), "x", card_file_sector_limit,
                                             [&](std::int64_t, int) { return ++calls < 2; });
    EXPECT_TRUE(r.stopped);
    // Here the very first call refuses, so the dump is stopped at its earliest chance.
    const CardRun d = dump_card(v, out.file("all.txt"), [](std::int64_t, int) { return false; });
    EXPECT_TRUE(d.stopped);
    EXPECT_TRUE(files_in(out.path()).empty());
}

TEST(SdCard, RepairsOfSectorFiles) {
    TempDir d;
    // "text_fixed": the first sector twice, sectors 150 on, then 512 '0' characters.
    std::string file;
    for (int s = 0; s < 400; ++s) {
        // The letter repeats every 26 sectors and byte 100 every 256, so the two together repeat
        // only after 3,328 and all 400 sectors differ. Sectors whose number divides by 7 get the
        // markers 9, 9, the others 1, 106.
        std::string sec(512, static_cast<char>('a' + s % 26));
        sec[10] = static_cast<char>(s % 7 == 0 ? 9 : 1);
        sec[11] = static_cast<char>(s % 7 == 0 ? 9 : 106);
        sec[100] = static_cast<char>(s & 0xff);
        file += sec;
    }
    const std::string in = d.file("damaged.txt");
    {
        // The inner block closes the stream, so that everything is on disk before the repair reads
        // the file.
        std::ofstream f(in, std::ios::binary);
        f << file;
    }
    const CardRun r = repair_sector_file(in, d.file("text_fixed.txt"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(read_text_file(d.file("text_fixed.txt")),
              file.substr(0, 512) + file.substr(0, 512) + file.substr(150 * 512) + std::string(512, '0'));
    // Only sectors 150 to 399 are counted. The file itself has 253: the first sector twice, these
    // 250 and the one of '0' characters.
    EXPECT_EQ(r.sectors, 250);
    EXPECT_NE(r.note.find("250 sectors were copied"), std::string::npos);

    // "testrun": past the 262 sectors after the header, the last bad sector of the lead-in (below
    // 50,000) + 3 is the first taken; after it only sectors with markers 1, 106.
    const CardRun m = filter_sector_file_markers(in, d.file("testrun.txt"));
    ASSERT_TRUE(m.ok) << m.message;
    std::string second = file.substr(512, 512);
    // Three characters replace three, so the sector keeps its 512 bytes.
    second.replace(494, 3, "SPA");
    // Index 0 stands for sector 264, which is the header, the sector after it and the 262 that are
    // passed over. The last bad sector is 399 = 57 * 7, so last_bad becomes 135.
    std::int64_t last_bad = -1;
    for (std::int64_t i = 0; 264 + i < 400; ++i)
        if ((264 + i) % 7 == 0) last_bad = i;
    std::string expected = file.substr(0, 512) + second;
    // With last_bad at 135 the first index is 138, sector 402. That lies past the last sector,
    // 399, so for this input the expected file is the two sectors above alone.
    for (std::int64_t i = last_bad + 3; 264 + i < 400; ++i)
        if ((264 + i) % 7 != 0) expected += file.substr(static_cast<std::size_t>(264 + i) * 512, 512);
    EXPECT_EQ(read_text_file(d.file("testrun.txt")), expected);
    EXPECT_EQ(read_text_file(in), file);

    const CardRun tiny = repair_sector_file(d.file("none.txt"), d.file("x.txt"));
    EXPECT_FALSE(tiny.ok);
    EXPECT_NE(tiny.message.find("none.txt"), std::string::npos);
}

TEST(SdCard, RemovableDevicesAreListedFromSysfs) {
    TempDir d;
    // Writes one device the way sysfs shows it, with a line end after each value and padding after
    // the model, which the lister has to strip. A null model leaves the file out. Each temporary
    // stream is closed at the end of its statement, before the lister reads.
    auto dev = [&](const std::string& name, const char* removable, const char* size, const char* model) {
        const auto dir = d.path() / "block" / name;
        std::filesystem::create_directories(dir / "device");
        std::ofstream(dir / "removable") << removable << "\n";
        std::ofstream(dir / "size") << size << "\n";
        if (model != nullptr) std::ofstream(dir / "device" / "model") << model << "   \n";
    };
    dev("sda", "0", "500118192", "System Disk");
    dev("sdb", "1", "62333952", "Card Reader");
    dev("sdc", "1", "0", "Empty Slot");
    dev("mmcblk0", "1", "15523840", nullptr);
    SysBlockDevices lister((d.path() / "block").string(), "/dev");
    const std::vector<BlockDevice> v = lister.removable();
    // sda is left out because it is not removable and sdc because its size is 0. mmcblk0 has no
    // model file and is still listed.
    ASSERT_EQ(v.size(), 2u);
    // mmcblk0 was made last and must come first, so the order of the list does not follow that of
    // creation.
    EXPECT_EQ(v[0].path, "/dev/mmcblk0");
    EXPECT_EQ(v[0].bytes, 15523840LL * 512);
    EXPECT_EQ(v[1].path, "/dev/sdb");
    EXPECT_EQ(v[1].model, "Card Reader");
    // Sizes in sysfs are in units of 512 bytes: 62,333,952 * 512 = 31,914,983,424 bytes, shown as
    // 31.9 GB with a GB of 10^9 bytes.
    EXPECT_EQ(block_device_caption(v[1]), "/dev/sdb  Card Reader  (31.9 GB)");
}

TEST(SdCard, DeviceTheUserMayNotReadNamesTheGroupThatMay) {
    // A device node made here that no device answers to: only its owner group is looked at.
    TempDir d;
    const std::string node = d.file("sdz");
    // Making a device node needs privileges that an ordinary user lacks, so the test is skipped
    // where the call fails.
    if (::mknod(node.c_str(), S_IFBLK | 0660, makedev(259, 1'048'000)) != 0) GTEST_SKIP() << "no device nodes here";
    // The message is expected to name the group, so group 6 has to be called "disk" on the machine
    // that runs this.
    ASSERT_EQ(::chown(node.c_str(), 0, 6), 0);
    // The message is asked for directly with EACCES, because a process privileged enough to make
    // the node would not be refused by its permissions.
    const std::string m = volume_open_message(node, EACCES);
    EXPECT_NE(m.find(node), std::string::npos);
    EXPECT_NE(m.find("Permission denied"), std::string::npos);
    EXPECT_NE(m.find("group \"disk\""), std::string::npos) << m;
    RawVolume v;
    // This open fails for another reason, that no device answers, so only the name of the node is
    // looked for in the error.
    EXPECT_FALSE(v.open(node));
    EXPECT_NE(v.open_error().find(node), std::string::npos);
}

}  // namespace
}  // namespace vekt::testing
