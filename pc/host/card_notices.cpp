#include "pc/host/card_notices.h"

namespace pc::host {

namespace {

// How a tool is pointed at the volume: the path itself when the volume is
// its first byte; otherwise the tool alone, and where the volume starts.
std::string tool_for(const CardPlace& card, const std::string& tool) {
    if (card.volume_offset() == 0)
        return tool + " " + card.path;
    return tool + " (the volume starts " + std::to_string(card.volume_offset()) + " bytes into " + card.path + ")";
}

}  // namespace

std::string no_fat_notice(const CardPlace& card, const std::string& contents) {
    return card.path + " holds no FAT file system (found: " + contents + "): format it with " +
           tool_for(card, "mkfs.fat") + ", which erases it";
}

std::string oversized_volume_notice(const CardPlace& card) {
    return card.path + ": the FAT file system is damaged: it claims more sectors than the card or its partition "
                       "holds (an image cut short?); see what " +
           tool_for(card, "fsck.fat -n") + " finds, or format the card anew with mkfs.fat";
}

std::string damaged_volume_notice(const CardPlace& card) {
    return card.path + ": the FAT file system is damaged (clusters that two entries share, or a broken chain): "
                       "repair it with " +
           tool_for(card, "fsck.fat -a");
}

std::string unwritten_metadata_notice(const CardPlace& card) {
    return card.path + ": the card refused FAT or directory sectors of this run twice, so its FAT file system "
                       "may be inconsistent: repair it with " +
           tool_for(card, "fsck.fat -a");
}

std::string volume_label_notice(const CardPlace& card, const std::string& label) {
    std::string remove;
    if (card.block_device && card.volume_offset() == 0)
        remove = "fatlabel -r " + card.path;
    else if (card.volume_offset() == 0)
        remove = "mlabel -c -i " + card.path + " ::";
    else
        remove = "mlabel -c -i " + card.path + "@@" + std::to_string(card.volume_offset()) + " ::";
    return card.path + " has the volume label \"" + label + "\", which the logger's cards should not have: "
                       "remove it with " + remove;
}

std::string no_free_space_notice(const std::string& path) {
    return path + " had no free space, so DATA.FIL is empty: remove other files from the card, or format it "
                  "with mkfs.fat, and run again";
}

}  // namespace pc::host
