/*
 * Turns the text of an mtools configuration file into drive descriptions and merges those of
 * several files into one list per drive. Scanner cuts the text into words, and Parser gives each
 * word its meaning, gathering settings in one open section until the next section or the end of
 * the text closes it. An error travels as a thrown Stop to Parser::run, which reports its line and
 * drops all descriptions of that file. The order of the merges matters, since a later file can
 * drop what earlier ones gave.
 */
#include "pc/host/mtools_config.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <span>

namespace pc::host {

namespace {

// mtools reads a file line by line into a buffer of 256 bytes.
constexpr size_t line_limit = 256;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view word, std::string_view keyword) {
    return word.size() == keyword.size() &&
           std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

bool is_one_of(std::string_view word, std::span<const std::string_view> keywords) {
    return std::any_of(keywords.begin(), keywords.end(), [&](std::string_view k) { return same_word(word, k); });
}

bool is_junk(char c) { return c == ' ' || c == '#' || c == '\n' || c == '\t'; }
bool ends_word(char c) { return is_junk(c) || c == ':' || c == '='; }
bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What mtools' parser stops at: the message, and whether it counts the
// line being read or the one where the last word ended.
struct Stop {
    std::string why;
    // False suits errors noticed late: a section without file= is found out only when the next
    // section keyword closes it, perhaps many lines further on.
    bool this_line = false;
};

// The file's words as mtools' scanner cuts them.
class Scanner {
public:
    // The text is not copied: lines and words are views into it, so it must outlive the scanner
    // and every word taken from it.
    explicit Scanner(std::string_view text) : text_(text) {}

    // Moves past spaces, tabs, newlines and comments to the next word; at
    // the end of the file that is an error when `expect` says a word must follow.
    bool skip_junk(bool expect) {
        // Noted before moving on, so it keeps the line where the scanner stood even when the loop
        // crosses blank lines and comments.
        last_word_line_ = line_number_;
        // A '#' gives up the rest of its line, other junk only one character. When this returns
        // true, at_ is on a character of line_ that is no junk, which is why next_is, expect and
        // quoted may index the line without a check.
        while (!has_line_ || at_ >= line_.size() || is_junk(line_[at_])) {
            if (!has_line_ || at_ >= line_.size() || line_[at_] == '#') {
                if (!read_line()) {
                    if (expect)
                        throw Stop{"the file ends where a value should follow", true};
                    return false;
                }
            } else {
                ++at_;
            }
        }
        // Counts calls rather than words: in "offset=5" the word makes it 1, the '=' 2 and the
        // number more. Only the first thing looked for on a line sees 1.
        ++words_on_line_;
        return true;
    }

    // The next word, up to a space, '#', ':' or '='; none at the end.
    std::optional<std::string_view> word() {
        if (!skip_junk(false))
            return std::nullopt;
        // At a ':' or '=' the word comes out empty and the character stays unread; Parser::take
        // stops there, so its loop cannot spin on it.
        const size_t start = at_;
        while (at_ < line_.size() && !ends_word(line_[at_]))
            ++at_;
        return line_.substr(start, at_ - start);
    }

    // After a word: is the next thing `c`? (Moves past the junk before it.)
    bool next_is(char c) { return skip_junk(false) && line_[at_] == c; }

    void expect(char c, const std::string& why) {
        skip_junk(true);
        if (line_[at_] != c)
            throw Stop{why, true};
        ++at_;
    }

    // A value in double quotes, which ends on its own line.
    std::string quoted(const std::string& name) {
        skip_junk(true);
        if (line_[at_] != '"')
            throw Stop{"the value of " + name + "= must be in double quotes", false};
        // The search covers this line only, and spaces or '#' before the closing quote belong to
        // the value: file="a #1.img" gives a #1.img. There is no escape for a quote inside.
        const size_t end = line_.find('"', at_ + 1);
        if (end == std::string_view::npos)
            throw Stop{"the quoted value of " + name + "= has no closing quote on its line", true};
        std::string value(line_.substr(at_ + 1, end - at_ - 1));
        at_ = end + 1;
        return value;
    }

    // A number as strtoul reads it (decimal, 0x hex, 0 octal, anything
    // after its digits ignored); mtools then steps over one more character.
    // `fat` alone may be negative.
    uint64_t number(const std::string& name, bool may_be_negative = false) {
        skip_junk(true);
        // strtoull needs a terminating NUL, which a view into the text does not have, so the rest
        // of the line is copied.
        const std::string rest(line_.substr(at_));
        const char* start = rest.c_str();
        while (is_c_space(*start))
            ++start;
        // A negative number is only checked for range and value stays 0, so fat=-12 passes as 0.
        // For the other settings strtoull wraps the minus: offset=-1 becomes the largest 64-bit
        // number and the limit below refuses it.
        const bool negative = may_be_negative && *start == '-';
        errno = 0;
        char* end = nullptr;
        uint64_t value = 0;
        if (!negative)
            value = std::strtoull(rest.c_str(), &end, 0);
        else if (std::strtoll(rest.c_str(), &end, 0) < std::numeric_limits<int32_t>::min())
            errno = ERANGE;
        // No digits were found, so strtoull left end at the start.
        if (end == rest.c_str())
            throw Stop{"the value of " + name + "= must be a number", false};
        if (errno == ERANGE || value > std::numeric_limits<uint32_t>::max())
            throw Stop{"the value of " + name + "= is larger than mtools takes (4294967295)", false};
        // For "512k" this moves 4 characters, past the k as well. At the end of a line it can
        // leave at_ beyond the line, which skip_junk takes as a line used up.
        at_ += static_cast<size_t>(end - rest.c_str()) + 1;
        ++words_on_line_;
        return value;
    }

    // The first word of a line that is a single character starts a drive
    // of the old syntax, which takes the rest of the line.
    bool first_on_line() const { return words_on_line_ == 1; }
    void skip_line() { at_ = line_.size(); }

    // The character after the last word (':' or '=' for an empty word).
    char current() const { return at_ < line_.size() ? line_[at_] : '\n'; }

    int line_number() const { return line_number_; }
    int last_word_line() const { return last_word_line_; }

private:
    bool read_line() {
        if (next_ >= text_.size()) {
            has_line_ = false;
            return false;
        }
        const size_t newline = text_.find('\n', next_);
        // The newline stays part of the line, where it counts as junk and so ends the last word.
        const size_t end = newline == std::string_view::npos ? text_.size() : newline + 1;
        line_ = text_.substr(next_, end - next_);
        next_ = end;
        // Counted before the length check, so that the error names the overlong line itself.
        ++line_number_;
        has_line_ = true;
        at_ = 0;
        words_on_line_ = 0;
        // The size includes the newline: 254 characters with one make 255 and pass, 255 with one
        // make 256 and stop.
        if (line_.size() >= line_limit)
            throw Stop{"the line is longer than the " + std::to_string(line_limit - 2) + " characters mtools takes",
                       true};
        // The line ends, for mtools, at a NUL byte.
        line_ = line_.substr(0, std::min(line_.size(), line_.find('\0')));
        return true;
    }

    std::string_view text_;
    size_t next_ = 0;  // where the next line starts
    std::string_view line_;
    bool has_line_ = false;
    size_t at_ = 0;
    int line_number_ = 0;
    int last_word_line_ = 0;
    int words_on_line_ = 0;
};

// The section being read.
struct Section {
    bool open = false;
    bool letter = false;  // a letter A to Z, which a DOS drive can be
    bool has_file = false;
    bool geometry_flag = false;  // mformat_only or filter
    // 0 means not given, so a setting of 0 counts as missing.
    uint64_t tracks = 0, heads = 0, sectors = 0;
    MtoolsDescription description;
};

// All of these must be followed by '=' and a number. Offset, partition and the geometry are used;
// the others are read and dropped, so that a file holding them is still accepted.
constexpr std::string_view number_settings[] = {"offset", "partition", "fat",      "fat_bits", "mode",  "hidden",
                                               "blocksize", "codepage",  "tracks", "cylinders", "heads", "sectors"};
constexpr std::string_view string_settings[] = {"file", "precmd"};
constexpr std::string_view open_flags[] = {"sync", "nodelay", "exclusive", "none"};
// Each may stand alone or take =0 or =1, unlike the open flags, which take no value.
constexpr std::string_view switch_flags[] = {
    "use_xdf", "scsi", "nolock", "mformat_only", "filter", "privileged", "vold", "remote", "swap"};
constexpr std::string_view global_numbers[] = {
    "mtools_lower_case",     "mtools_fat_compatibility", "mtools_skip_check",
    "mtools_no_vfat",        "mtools_rate_0",            "mtools_rate_any",
    "mtools_name_numeric_tail", "mtools_dotted_dir",     "mtools_twenty_four_hour_clock",
    "mtools_lock_timeout",   "default_codepage"};

struct Format {
    std::string_view name;
    uint64_t tracks, heads, sectors;
};
// These numbers serve only the completeness check in finish_section; no geometry is copied into a
// description.
constexpr Format formats[] = {
    {"hd514", 80, 2, 15},   {"high-density-5-1/4", 80, 2, 15},   {"1.2m", 80, 2, 15},
    {"hd312", 80, 2, 18},   {"high-density-3-1/2", 80, 2, 18},   {"1.44m", 80, 2, 18},
    {"dd312", 80, 2, 9},    {"double-density-3-1/2", 80, 2, 9},  {"720k", 80, 2, 9},
    {"dd514", 40, 2, 9},    {"double-density-5-1/4", 40, 2, 9},  {"360k", 40, 2, 9},
    {"320k", 40, 2, 8},     {"180k", 40, 1, 9},                  {"160k", 40, 1, 8},
};

// Whole words are compared and '+' does not end a word, so "drive+" cannot be taken for "drive".
std::optional<MtoolsPlacement> section_keyword(std::string_view word) {
    if (same_word(word, "drive"))
        return MtoolsPlacement::Replace;
    if (same_word(word, "drive+"))
        return MtoolsPlacement::Append;
    if (same_word(word, "+drive"))
        return MtoolsPlacement::Prepend;
    if (same_word(word, "clear_drive"))
        return MtoolsPlacement::Clear;
    return std::nullopt;
}

std::optional<int> drive_letter(char c) {
    const char letter = lower(c);
    if (letter < 'a' || letter > 'z')
        return std::nullopt;
    return letter - 'a';
}

class Parser {
public:
    explicit Parser(std::string_view text) : words_(text) {}

    MtoolsFile run() {
        try {
            while (const std::optional<std::string_view> word = words_.word())
                take(*word);
            // The last section has no keyword after it to close it. This stays inside the try
            // because it can throw too.
            finish_section();
        } catch (const Stop& stop) {
            const int line = stop.this_line ? words_.line_number() : words_.last_word_line();
            // The list is empty on an error, even when earlier sections of the file were complete.
            return {{}, MtoolsSyntaxError{line, stop.why}};
        }
        return {std::move(descriptions_), std::nullopt};
    }

private:
    // The order of the tests matters: a section keyword wins over everything, and a single
    // character counts as old syntax only at the start of a line. The two setting methods read
    // from the scanner only once they know the word, so when one answers false the next can still
    // try it.
    void take(std::string_view word) {
        if (const std::optional<MtoolsPlacement> placement = section_keyword(word)) {
            begin_section(*placement);
        } else if (words_.first_on_line() && word.size() == 1) {
            old_syntax_drive(word[0]);
        } else if (word.empty()) {
            throw Stop{"'" + std::string(1, words_.current()) + "' stands where a keyword should", true};
        } else if (!(section_.open && section_setting(word)) && !global_setting(word)) {
            throw Stop{"\"" + std::string(word) + "\" is no keyword of mtools", true};
        }
    }

    void begin_section(MtoolsPlacement placement) {
        // Done before the letter is read, since reading it would move the line on which an error
        // of the previous section is reported.
        finish_section();
        const int line = words_.line_number();
        const std::optional<std::string_view> letter = words_.word();
        if (!letter || letter->size() != 1)
            throw Stop{"a drive letter must follow the keyword, as in \"drive e:\"", false};
        const std::optional<int> drive = drive_letter((*letter)[0]);
        // clear_drive takes no ':' and opens no section, so after it only global settings are
        // accepted until the next section. A character that is no letter is ignored here.
        if (placement == MtoolsPlacement::Clear) {
            if (drive)
                descriptions_.push_back({*drive, {}, line, placement, {}});
            return;
        }
        section_ = Section{};
        section_.open = true;
        section_.letter = drive.has_value();
        // For a character that is no letter the 0 is a mere placeholder: the section is still read
        // and checked, but finish_section keeps no description of it.
        section_.description = {drive.value_or(0), {}, line, placement, {}};
        words_.expect(':', "the drive letter must be followed by ':', as in \"drive e:\"");
    }

    // A line of mtools' first syntax ("E /dev/fd0 12 0 0 0"), which mtools
    // still takes: this program does not, and says so when the drive is used.
    void old_syntax_drive(char letter) {
        finish_section();
        // Kept with its message rather than thrown, so the other drives of the file remain usable.
        if (const std::optional<int> drive = drive_letter(letter))
            descriptions_.push_back({*drive, {}, words_.line_number(), MtoolsPlacement::Replace,
                                     "the old one-line syntax of mtools is not read here; write the drive as "
                                     "drive E: file=\"PATH\""});
        words_.skip_line();
    }

    bool section_setting(std::string_view word) {
        const std::string name(word);
        MtoolsDescription& description = section_.description;
        if (is_one_of(word, string_settings)) {
            words_.expect('=', "a '=' must follow " + name);
            const std::string value = words_.quoted(name);
            if (same_word(word, "file")) {
                description.medium.path = value;
                section_.has_file = true;
            }
        } else if (same_word(word, "data_map")) {
            // The value may be quoted or a bare word; either way it is only stepped over.
            words_.expect('=', "a '=' must follow " + name);
            if (words_.next_is('"'))
                words_.quoted(name);
            else
                words_.word();
        } else if (is_one_of(word, number_settings)) {
            words_.expect('=', "a '=' must follow " + name);
            const uint64_t value = words_.number(name, same_word(word, "fat"));
            if (same_word(word, "offset"))
                description.medium.offset = value;
            else if (same_word(word, "partition"))
                description.medium.partition = value;
            else if (same_word(word, "tracks") || same_word(word, "cylinders"))
                section_.tracks = value;
            else if (same_word(word, "heads"))
                section_.heads = value;
            else if (same_word(word, "sectors"))
                section_.sectors = value;
        } else if (is_one_of(word, open_flags)) {
            // Flags of the open; the card is opened exclusively and locked whatever they say.
        } else if (is_one_of(word, switch_flags)) {
            // A flag without a value is on; "filter=0" leaves geometry_flag as it was rather than
            // clearing it.
            bool on = true;
            if (words_.next_is('=')) {
                // next_is has left the '=' unread. This consumes it and cannot fail, hence the
                // empty message.
                words_.expect('=', "");
                const uint64_t value = words_.number(name);
                if (value > 1)
                    throw Stop{name + "= takes 0 or 1", false};
                on = value == 1;
            }
            if (on && (same_word(word, "mformat_only") || same_word(word, "filter")))
                section_.geometry_flag = true;
        } else if (const Format* format = find_format(word)) {
            // A format fills only what is still 0: after tracks=40, "1.44m" gives 40, 2 and 18. An
            // explicit setting that comes later overwrites the format's number.
            section_.tracks = section_.tracks ? section_.tracks : format->tracks;
            section_.heads = section_.heads ? section_.heads : format->heads;
            section_.sectors = section_.sectors ? section_.sectors : format->sectors;
        } else {
            return false;
        }
        return true;
    }

    static const Format* find_format(std::string_view word) {
        for (const Format& format : formats)
            if (same_word(word, format.name))
                return &format;
        return nullptr;
    }

    bool global_setting(std::string_view word) {
        const std::string name(word);
        // The values are checked as numbers and then dropped; nothing here acts on them.
        if (is_one_of(word, global_numbers)) {
            words_.expect('=', "a '=' must follow " + name);
            words_.number(name);
        } else if (same_word(word, "mtools_date_string")) {
            words_.expect('=', "a '=' must follow " + name);
            words_.quoted(name);
        } else {
            return false;
        }
        return true;
    }

    void finish_section() {
        // Makes the call harmless when no section is open, as before the first one or after
        // clear_drive.
        if (!section_.open)
            return;
        const std::string drive = section_.letter ? std::string(1, static_cast<char>('A' + section_.description.drive))
                                                  : std::string("of this section");
        if (!section_.has_file)
            throw Stop{"drive " + drive + ": has no file=\"PATH\"", false};
        // "1.44m filter" passes, "tracks=80 filter" stops for want of heads and sectors, and
        // "1.44m" alone stops at the flag check.
        const bool any = section_.tracks || section_.heads || section_.sectors;
        if (any && !(section_.tracks && section_.heads && section_.sectors))
            throw Stop{"drive " + drive + ": a geometry needs all of cylinders, heads and sectors, or none", false};
        if (any && !section_.geometry_flag)
            throw Stop{"drive " + drive + ": a geometry needs the flag mformat_only or filter too", false};
        if (section_.letter)
            descriptions_.push_back(section_.description);
        // Closes the section, so a second call does not add it again and its settings do not leak
        // into the next.
        section_ = Section{};
    }

    Scanner words_;
    Section section_;
    std::vector<MtoolsDescription> descriptions_;
};

}  // namespace

MtoolsFile parse_mtools_config(std::string_view text) { return Parser(text).run(); }

void merge_mtools_config(MtoolsDrives& drives, const MtoolsFile& file, const std::string& source,
                         int file_number) {
    for (const MtoolsDescription& description : file.descriptions) {
        // The index needs no check: the parser stores descriptions only for letters, so drive is 0
        // to 25.
        std::vector<MtoolsEntry>& list = drives[static_cast<size_t>(description.drive)];
        const MtoolsEntry entry{description, source, file_number};
        switch (description.placement) {
        case MtoolsPlacement::Replace:
        case MtoolsPlacement::Clear:
            // Only entries of other files go. Two "drive e:" sections in one file therefore both
            // stay, in their order, while a later file with its own drops them. This needs a
            // different file_number for each file.
            std::erase_if(list, [&](const MtoolsEntry& earlier) { return earlier.file_number != file_number; });
            // Clear adds nothing, so the drive keeps only what the same file gave it before.
            if (description.placement == MtoolsPlacement::Replace)
                list.push_back(entry);
            break;
        case MtoolsPlacement::Append:
            list.push_back(entry);
            break;
        case MtoolsPlacement::Prepend:
            // Each goes to the very front, so of two "+drive e:" sections the later one ends up
            // first.
            list.insert(list.begin(), entry);
            break;
        }
    }
}

}  // namespace pc::host
