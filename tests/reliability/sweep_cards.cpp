/*
 * Builds the cards in memory with the FAT tools and hands out their bytes as images. Each builder
 * formats a blank volume and adds files in a fixed order, because that order decides which
 * clusters they take. One card then gets its data file's chain relinked by hand, in a way that
 * adding files would not give. Any step that fails throws, so a sweep cannot start on a card that
 * is half laid out.
 */
#include "tests/reliability/sweep_cards.h"

#include <memory>
#include <stdexcept>

#include "pc/fat/directory.h"
#include "pc/fat/volume.h"
#include "pc/tools/borrowed_device.h"
#include "pc/tools/card_files.h"
#include "pc/tools/format.h"

namespace reliability {

namespace {

const pc::DosDateTime when{2025, 3, 14, 9, 26, 52};

// The i * 13 term alone repeats every 256 bytes and would make all sectors of a file equal. The i
// / 509 term shifts them: byte 0 is the seed and byte 512 is the seed plus 1, so swapped
// neighbouring sectors show up.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(seed + i * 13 + i / 509);
    return data;
}

// One sector per cluster makes cluster counts equal to sector counts, which the size arithmetic in
// the callers relies on.
std::unique_ptr<pc::tools::MemoryDevice> blank(uint64_t bytes, pc::fat::FatType type = pc::fat::FatType::Fat12) {
    pc::tools::FormatOptions options;
    options.bytes = bytes;
    options.type = type;
    options.sectors_per_cluster = 1;
    options.root_entries = 16;
    auto card = pc::tools::make_card(options);
    if (!card)
        throw std::logic_error("no FAT volume of that type and size");
    return card;
}

void put(pc::tools::MemoryDevice& card, const pc::DosPath& path, const std::vector<uint8_t>& contents,
         uint8_t attributes = 0) {
    if (!pc::tools::add_file(card, path, contents, attributes, when))
        throw std::logic_error("the card has no room for " + path.back());
}

// The small card's files, in an order that runs an old DATA.FIL's chain between them.
void put_small_card_files(pc::tools::MemoryDevice& card, bool with_data_file) {
    put(card, {"FIRST.TXT"}, pattern(700, 1));
    // The first DATA.FIL needs two clusters for its 600 bytes. The second one, written after
    // MIDDLE.BIN and OLD.LOG, needs three for 1500, so it cannot fit in the old gap alone.
    put(card, {with_data_file ? "DATA.FIL" : "SPARE.TMP"}, pattern(600, 2));
    put(card, {"MIDDLE.BIN"}, pattern(1100, 3));
    if (!pc::tools::add_directory(card, {"LOGS"}, when))
        throw std::logic_error("no room for LOGS");
    put(card, {"LOGS", "OLD.LOG"}, pattern(900, 4));
    if (with_data_file)
        put(card, {"DATA.FIL"}, pattern(1500, 5));  // its chain now runs past MIDDLE.BIN
    put(card, {"NOTES.TXT"}, pattern(300, 6), pc::attribute::ReadOnly | pc::attribute::Hidden);
    put(card, {"LAST.BIN"}, pattern(2000, 7));
}

SweepCard small_card(bool with_data_file) {
    auto card = blank(40 * 1024);
    put_small_card_files(*card, with_data_file);
    return {with_data_file ? "small card with DATA.FIL" : "small card", card->bytes()};
}

// FAT16 starts at 4085 clusters and FAT32 at 65525. The sizes give 4352 and 69120 sectors, which
// leaves enough clusters once the FATs and reserved sectors are taken off.
SweepCard small_fill_card(pc::fat::FatType type, bool with_data_file) {
    const bool fat32 = type == pc::fat::FatType::Fat32;
    // Just above the fewest clusters of the type.
    auto card = blank(fat32 ? 33 * 1024 * 1024 + 768 * 1024 : 2 * 1024 * 1024 + 128 * 1024, type);
    put_small_card_files(*card, with_data_file);
    const auto space = pc::tools::card_space(*card);
    if (!space || space->free_clusters < 60)
        throw std::logic_error("no room on the card");
    // The check above keeps this unsigned subtraction from wrapping. With 4000 free clusters the
    // file takes 3940 of them and 60 stay free.
    put(*card, {"ZEROS.BIN"}, std::vector<uint8_t>(size_t{space->free_clusters - 60} * 512, 0));
    const std::string name = std::string(fat32 ? "FAT32" : "FAT16") + " card with a short fill";
    return {with_data_file ? name + " and DATA.FIL" : name, card->bytes()};
}

void must(const pc::IoStatus& status) {
    if (!status)
        throw std::logic_error("the card could not be laid out");
}

// Links `chain` as DATA.FIL's clusters, in that order, and frees the rest
// of its old chain.
void relink_data_file(pc::tools::MemoryDevice& card, const std::vector<uint32_t>& chain) {
    auto mounted = pc::fat::Volume::mount(pc::tools::borrowed_device(card));
    if (!mounted)
        throw std::logic_error("the card does not mount");
    pc::fat::Volume& volume = **mounted;
    const pc::fat::Geometry& g = volume.geometry();
    auto scan = pc::fat::scan_directory(volume, pc::fat::root_directory(g), pc::fat::fcb_name("DATA.FIL"));
    if (!scan || !scan->match)
        throw std::logic_error("no DATA.FIL");
    pc::fat::FoundEntry found = *scan->match;
    // Frees the first cluster only, which is the whole old chain of a file of one cluster. It must
    // come before the loop: the new chain may use that cluster again, and freeing it later would
    // wipe its new link.
    must(volume.fat().set(found.entry.first_cluster(), 0));
    const std::vector<uint8_t> old_data(512, 'o');
    for (size_t i = 0; i < chain.size(); ++i) {
        // Each cluster points to the next and the last gets the end mark: 345 to 341, 341 to 2, 2
        // to the end.
        must(volume.fat().set(chain[i], i + 1 < chain.size() ? chain[i + 1] : g.end_of_chain_mark()));
        must(volume.io().write(g.cluster_sector(chain[i]), old_data));
    }
    must(volume.fat().flush());
    found.entry.set_first_cluster(chain.front());
    found.entry.file_size.set(static_cast<uint32_t>(chain.size() * 512));
    must(pc::fat::write_entry(volume, found.place, found.entry));
}

}  // namespace

std::vector<SweepCard> small_cards() { return {small_card(false), small_card(true)}; }

std::vector<SweepCard> small_fill_cards(pc::fat::FatType type) {
    if (type == pc::fat::FatType::Fat12)
        return small_cards();
    return {small_fill_card(type, false), small_fill_card(type, true)};
}

SweepCard card_with_a_chain_across_fat_sectors() {
    auto card = blank(220 * 1024);
    // The entry of cluster 341 takes bytes 511 and 512 of the FAT.
    constexpr uint32_t across = 341;
    // The four files fill clusters 2 to 338 without a gap, the last one because 3996 bytes still
    // need eight clusters. That leaves 341 and 345 free for the relinked chain. A change to any
    // size here moves the clusters named below.
    put(*card, {"DATA.FIL"}, pattern(512, 8));                 // cluster 2
    put(*card, {"FIRST.TXT"}, pattern(198 * 512, 9));          // 3 to 200
    put(*card, {"MIDDLE.BIN"}, pattern(130 * 512, 10));        // 201 to 330
    put(*card, {"LAST.BIN"}, pattern(8 * 512 - 100, 11));      // 331 to 338
    // The entry of 345 lies at byte 517, in the second FAT sector, and that of 2 at byte 3, in the
    // first, so the chain passes from one sector to the other through the entry that straddles
    // them.
    relink_data_file(*card, {across + 4, across, 2});
    return {"card with a chain across FAT sectors", card->bytes()};
}

}  // namespace reliability
