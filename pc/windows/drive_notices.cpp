/*
 * Words the messages that tell the user what is wrong with a drive or a card image and how to put
 * it right. The functions only build and return strings; showing them is left to the caller.
 * Notices about a path or a drive letter are free functions, while those about a FAT volume sit
 * behind the host's CardNotices interface, which windows_card_notices() hands out as one shared
 * object.
 */
#include "pc/windows/drive_notices.h"

namespace pc::windows {

namespace {

// `drive` must be 0 to 25: 4 gives "E", but 26 would give "[".
std::string letter(int drive) { return std::string(1, static_cast<char>('A' + drive)); }

// Codes without words of their own are shown as a number, so that the user can look them up: 53
// gives "Windows error 53".
std::string why_not_opened(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such file or directory";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return "not a valid Windows path";
    default:
        return "Windows error " + std::to_string(error);
    }
}

// A DOSDRIVE_ letter stands for an image, not for a drive of Windows: the
// tools are pointed at the card that the image comes from.
constexpr char reader[] = "X: being the card reader's letter";

// Without a cluster count mismatch the advice is a plain format. With one, it names the file
// system that fits the count, and adds a second way where some cluster size lets the card keep its
// declared type.
std::string format_fix(const host::UnformattedMedium& found) {
    if (!found.mismatch)
        return "format the card in File Explorer (Format, file system FAT32 or FAT, volume label empty) or with "
               "format X: /FS:FAT, " + std::string(reader) + ", which erases it, and take the image again";
    const host::ClusterCountMismatch& mismatch = *found.mismatch;
    const std::string type = host::fitting_bits(mismatch) == 32 ? "FAT32" : "FAT";
    std::string fix = "format the card with format X: /FS:" + type;
    // Too few clusters for the declared type call for smaller ones, too many for larger ones. The
    // helper answers in sectors while /A: takes bytes: a FAT32 volume with too few clusters and a
    // fitting size of 8 sectors gives "keep FAT32 with smaller clusters: format X: /FS:FAT32
    // /A:4096".
    if (const std::optional<uint32_t> sectors = host::fitting_sectors_per_cluster(mismatch))
        fix += " (or keep FAT" + std::to_string(mismatch.declared_bits) + " with " +
               (mismatch.too_few() ? "smaller" : "larger") + " clusters: format X: /FS:" +
               (mismatch.declared_bits == 32 ? "FAT32" : "FAT") + " /A:" + std::to_string(*sectors * 512) + ")";
    return fix + ", " + reader + ", which erases it, and take the image again";
}

// Holds no data and has only const methods, which is why a single object can serve all cards.
class WindowsCardNotices final : public host::CardNotices {
public:
    std::string no_fat(const host::CardPlace& card, const host::UnformattedMedium& found) const override {
        // The partition is named only when it is known and not 0: partition 2 gives "card.img
        // (partition 2)", while an unknown place or partition 0 gives the path alone.
        const std::string where = found.place && found.place->partition != 0
                                      ? card.path + " (partition " + std::to_string(found.place->partition) + ")"
                                      : card.path;
        return where + " holds no FAT file system (found: " + found.contents + "): " + format_fix(found);
    }

    std::string oversized_volume(const host::CardPlace& card) const override {
        return card.path + ": the FAT file system is damaged: it claims more sectors than the card or its partition "
                           "holds (an image cut short?); take the image again, or format the card in File Explorer";
    }

    std::string damaged_volume(const host::CardPlace& card) const override {
        return card.path + ": the FAT file system is damaged (clusters that two entries share, or a broken chain): "
                           "repair the card with chkdsk X: /f, " + std::string(reader) + ", and take the image again";
    }

    std::string unwritten_metadata(const host::CardPlace& card) const override {
        return card.path + ": the card refused FAT or directory sectors of this run twice, so its FAT file system "
                           "may be inconsistent: repair the card with chkdsk X: /f, " + std::string(reader) +
               ", and take the image again";
    }

    std::string volume_label(const host::CardPlace& card, const std::string& label) const override {
        return card.path + " has the volume label \"" + label + "\", which the logger's cards should not have: "
                           "remove it on the card with label X: (and an empty label), " + std::string(reader) +
               ", and take the image again";
    }

    // Shares its text with directory drives, so that a full card reads the same on both kinds of
    // drive.
    std::string no_free_space(const std::string& path) const override { return no_free_space_notice(path); }
};

}  // namespace

// For drive 4 the text names E: and DOSDRIVE_E, and the example setting uses the same variable, so
// that the user can copy it with a path changed.
std::string no_such_drive_notice(int drive, const std::string& program) {
    const std::string variable = "DOSDRIVE_" + letter(drive);
    return letter(drive) + ": is no drive of this PC: put the card into its reader and give the reader's "
                           "letter, or set " + variable + " to a card image file or a directory, such as " +
           variable + "=C:\\cards\\card.img, and run " + program + " again";
}

std::string no_card_notice(const std::string& path) {
    return path + " has no card in it: put the card into the reader and run again";
}

std::string in_use_notice(const std::string& path) {
    return path + " is in use by another program (another run, or a program that has the file open); "
                  "let that end first";
}

std::string no_permission_notice(const std::string& path) {
    return path + ": this user may not open it (access denied): run as an administrator, or give this user "
                  "the right to change it (the file's Properties, Security)";
}

// This one is a warning beside a drive that works: an image that opens for reading only is still
// mounted, and the notice explains beforehand why its writes will be refused.
std::string read_only_notice(const std::string& path) {
    return path + " opens for reading only (the read-only attribute, or a write-protected card), so the run "
                  "meets a write-protected card: clear the attribute with attrib -r, or slide the card's lock "
                  "switch back";
}

// The words in brackets tell what the program itself will meet: a path that cannot be opened
// behaves as a drive without a card. Error 2 gives "no such file or directory (no card in the
// drive)" after the path.
std::string cannot_open_notice(const std::string& path, DWORD error) {
    return path + ": " + why_not_opened(error) + " (no card in the drive)";
}

std::string no_free_space_notice(const std::string& path) {
    return path + " had no free space, so DATA.FIL is empty: delete other files from the card, or format it, "
                  "and run again";
}

const host::CardNotices& windows_card_notices() {
    // Built at the first call and kept until the program exits, so a drive may hold the reference
    // for its whole life.
    static const WindowsCardNotices notices;
    return notices;
}

}  // namespace pc::windows
