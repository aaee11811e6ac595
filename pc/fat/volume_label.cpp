/*
 * Takes the label from the first root entry with the volume-label bit set, in the order that
 * list_directory gives them.
 */
#include "pc/fat/volume_label.h"

#include "pc/dos/drive.h"
#include "pc/fat/directory.h"

namespace pc::fat {

IoResult<std::optional<std::string>> volume_label(Volume& volume) {
    std::vector<FoundEntry> entries = TRY(list_directory(volume, root_directory(volume.geometry())));
    for (const FoundEntry& found : entries) {
        if (!(found.entry.attributes & attribute::VolumeLabel))
            continue;
        std::string label(found.entry.name.data(), found.entry.name.size());
        if (static_cast<uint8_t>(label[0]) == dir_e5_escape)
            label[0] = static_cast<char>(dir_deleted_marker);
        // For a name of spaces alone the search gives npos, and npos + 1 wraps to 0, so the label
        // becomes empty.
        label.erase(label.find_last_not_of(' ') + 1);
        return std::optional<std::string>(std::move(label));
    }
    return std::optional<std::string>{};
}

}  // namespace pc::fat
