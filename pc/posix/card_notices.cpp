/*
 * Turns what was found about a card into texts that name the trouble and what the user can do
 * about it. The texts are only built and returned here: no tool is run and no device is opened.
 * Positions are worked out in bytes, then volume_device looks for a device that starts at exactly
 * that byte; where it finds none, the text mostly falls back to an offset into the card's path.
 * Paths inside a suggested command go through shell_word, while paths in plain prose stay as they
 * are.
 */
#include "pc/posix/card_notices.h"

#include <algorithm>
#include <optional>

#include "pc/posix/shell_word.h"

namespace pc::posix {

namespace {

// The device of its own that holds just the volume at `sector` of a whole
// disk, or the path itself where the volume is its first byte.
std::optional<std::string> volume_device(const host::CardPlace& card, uint64_t byte) {
    if (byte == 0)
        return card.path;
    // Sectors count 512 bytes here, so a partition device with first sector 2048 matches byte
    // 1048576. Only an exact start counts: a device that merely contains the byte would point the
    // tool at the wrong place.
    const auto own =
        std::find_if(card.partition_devices.begin(), card.partition_devices.end(),
                     [byte](const host::PartitionDevice& device) { return device.first_sector * 512 == byte; });
    if (own == card.partition_devices.end())
        return std::nullopt;
    return own->path;
}

// How a tool that takes no offset is pointed at the volume: its device, or
// the tool alone, and where the volume starts.
std::string tool_for(const host::CardPlace& card, const std::string& tool) {
    if (const std::optional<std::string> device = volume_device(card, card.volume_offset()))
        return tool + " " + shell_word(*device);
    return tool + " (the volume starts " + std::to_string(card.volume_offset()) + " bytes into " + card.path + ")";
}

// What mkfs.fat is given to format `place` and nothing past it: the
// partition's device, or the place's first sector and its size in KiB.
std::optional<std::string> format_target(const host::CardPlace& card, const host::FormatPlace& place) {
    const uint64_t byte = card.offset + place.first_sector * 512;
    // An image file takes this way only at byte 0, where the path itself serves. A block device
    // without a partition device at that byte falls through to the offset form.
    if (byte == 0 || card.block_device)
        if (const std::optional<std::string> device = volume_device(card, byte))
            return shell_word(*device);
    // The offset is given in whole sectors, so a place that starts inside one has no command, and
    // no_fat tells its byte position instead.
    if (byte % 512 != 0)
        return std::nullopt;
    // Byte 1048576 and 204800 sectors give --offset=2048 and a size of 102400 KiB. An odd sector
    // count is rounded down, which keeps the format inside the place.
    return "--offset=" + std::to_string(byte / 512) + " " + shell_word(card.path) + " " +
           std::to_string(place.sectors / 2);
}

std::string where(const host::CardPlace& card, const host::UnformattedMedium& found) {
    if (!found.place || found.place->partition == 0)
        return card.path;
    return card.path + " (partition " + std::to_string(found.place->partition) + ")";
}

std::string format_fix(const host::UnformattedMedium& found, const std::string& target) {
    if (!found.mismatch)
        return "format it with mkfs.fat " + target + ", which erases it";
    const host::ClusterCountMismatch& mismatch = *found.mismatch;
    std::string fix = "format it with mkfs.fat -F " + std::to_string(host::fitting_bits(mismatch)) + " " + target;
    // Smaller clusters make more of them, so too few clusters ask for fewer sectors per cluster.
    // The alternative stands before the closing words, so the warning about erasing covers both
    // commands.
    if (const std::optional<uint32_t> sectors = host::fitting_sectors_per_cluster(mismatch))
        fix += " (or keep FAT" + std::to_string(mismatch.declared_bits) + " with " +
               (mismatch.too_few() ? "fewer" : "more") + " sectors per cluster: mkfs.fat -F " +
               std::to_string(mismatch.declared_bits) + " -s " + std::to_string(*sectors) + " " + target + ")";
    return fix + ", which erases it";
}

// Where no place is safe to format, the user decides what the card becomes.
std::string without_a_place(const host::UnformattedMedium& found) {
    if (found.gpt)
        return "map the device of the card's FAT partition itself (such as /dev/sdb1) instead";
    return "mark the card's partition for the logger as FAT (type 0Ch, with fdisk) and run again for the command "
           "that formats it";
}

class LinuxCardNotices final : public host::CardNotices {
public:
    std::string no_fat(const host::CardPlace& card, const host::UnformattedMedium& found) const override {
        const std::string start = where(card, found) + " holds no FAT file system (found: " + found.contents + "): ";
        if (!found.place)
            return start + without_a_place(found);
        if (const std::optional<std::string> target = format_target(card, *found.place))
            return start + format_fix(found, *target);
        return start + "format it with mkfs.fat (the volume starts " +
               std::to_string(card.offset + found.place->first_sector * 512) + " bytes into " + card.path +
               "), which erases it";
    }

    std::string oversized_volume(const host::CardPlace& card) const override {
        return card.path + ": the FAT file system is damaged: it claims more sectors than the card or its partition "
                           "holds (an image cut short?); see what " +
               tool_for(card, "fsck.fat -n") + " finds, or format it anew with " + tool_for(card, "mkfs.fat");
    }

    std::string damaged_volume(const host::CardPlace& card) const override {
        return card.path + ": the FAT file system is damaged (clusters that two entries share, or a broken chain): "
                           "repair it with " +
               tool_for(card, "fsck.fat -a");
    }

    std::string unwritten_metadata(const host::CardPlace& card) const override {
        return card.path + ": the card refused FAT or directory sectors of this run twice, so its FAT file system "
                           "may be inconsistent: repair it with " +
               tool_for(card, "fsck.fat -a");
    }

    std::string volume_label(const host::CardPlace& card, const std::string& label) const override {
        std::string remove;
        const std::optional<std::string> device = volume_device(card, card.volume_offset());
        // fatlabel is given no offset, so it is named only for a block device with a device that
        // starts at the volume. The rest goes to mlabel, which takes a byte offset after @@: a
        // volume at byte 1048576 of card.img becomes card.img@@1048576.
        if (card.block_device && device)
            remove = "fatlabel -r " + shell_word(*device);
        else if (card.volume_offset() == 0)
            remove = "mlabel -c -i " + shell_word(card.path) + " ::";
        else
            remove = "mlabel -c -i " + shell_word(card.path + "@@" + std::to_string(card.volume_offset())) + " ::";
        return card.path + " has the volume label \"" + label + "\", which the logger's cards should not have: "
                           "remove it with " + remove;
    }

    std::string no_free_space(const std::string& path) const override { return no_free_space_notice(path); }
};

}  // namespace

const host::CardNotices& linux_card_notices() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const LinuxCardNotices notices;
    return notices;
}

std::string no_free_space_notice(const std::string& path) {
    return path + " had no free space, so DATA.FIL is empty: remove other files from the card, or format it "
                  "anew, and run again";
}

}  // namespace pc::posix
