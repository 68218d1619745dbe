/*
 * Reads and edits INI text in place without building a tree. Each operation splits the text into
 * Line offsets, finds the first matching section with findSection, and scans that section's lines
 * with entryOf. iniValue returns a copy of one value. withIniValue rebuilds the text by splicing a
 * single line into the original string, so all other bytes stay as they were. readIniValue and
 * writeIniValues add file access on top: the writer refuses line breaks, reads the whole file,
 * applies each pair through withIniValue in turn, and replaces the file atomically.
 */
#include "platform/files/ini_text.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files/atomic_file.h"
#include "platform/log/logger.h"

namespace korvane::files {
namespace {

namespace fs = std::filesystem;

// '\n' is not treated as space because lines arrive already split. '\r' is, so CRLF endings drop
// out of names and values.
std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII case only: "Main" and "MAIN" match, but non-ASCII bytes must be identical.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Offsets into the original text. end excludes the '\n' but keeps any '\r', and next equals end on
// a final line that has no break.
struct Line {
    size_t begin = 0;  // in the text
    size_t end = 0;    // before the line break
    size_t next = 0;   // the next line's start
};

// Example: "a\nb" gives {0,1,2} and {2,3,3}. A trailing "\n" adds no empty line, and empty text
// gives no lines at all.
std::vector<Line> linesOf(std::string_view text) {
    std::vector<Line> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        const size_t end = nl == std::string_view::npos ? text.size() : nl;
        lines.push_back({at, end, nl == std::string_view::npos ? text.size() : nl + 1});
        at = lines.back().next;
    }
    return lines;
}

// The section's name when the line is a section header.
std::optional<std::string_view> sectionOf(std::string_view line) {
    // Text after the closing bracket is ignored, so "[Main] ; note" still names Main. A line with
    // no ']' is not a header.
    line = trimmed(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(1, close - 1));
}

// Key and value of an entry line; nothing for blank lines and comments.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line) {
    const std::string_view t = trimmed(line);
    // ';' and '#' mark a comment only as the first non-blank character. A line without '=' is
    // skipped rather than read as a key.
    if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::pair{trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1))};
}

// Where the first section of that name runs: its header line and the line after its last one.
struct SectionSpan {
    // Index of the header line. endLine is one past the last line before the next header or the
    // end of the text.
    size_t header = 0;
    size_t endLine = 0;
};

// Only the first section of that name counts; a repeat of it later in the file is never read or
// edited.
std::optional<SectionSpan> findSection(std::string_view text, const std::vector<Line>& lines,
                                       std::string_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(text.substr(lines[i].begin, lines[i].end - lines[i].begin));
        if (!name || !sameName(*name, section)) continue;
        size_t end = i + 1;
        // The span runs up to the next header of any name, so blank lines and comments just above
        // that header belong to this section.
        while (end < lines.size() && !sectionOf(text.substr(lines[end].begin, lines[end].end - lines[end].begin))) {
            ++end;
        }
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

// Both '\r' and '\n' are checked, since either one would split the written line when it is read
// back.
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The file's text; "" for a missing file; nullopt when it exists but cannot be read.
std::optional<std::string> readText(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return std::string();
    if (!fs::is_regular_file(status)) {
        log::debugf("ini: %s is not a file", path.c_str());
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is never loaded. kMaxIniFileSize is
    // 1 MiB.
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxIniFileSize) {
        log::debugf("ini: %s is too large or unreadable", path.c_str());
        return std::nullopt;
    }
    // Binary mode keeps the '\r' bytes, so withIniValue can detect CRLF text and reuse its line
    // end.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::debugf("ini: cannot read %s", path.c_str());
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::string> iniValue(std::string_view text, std::string_view section, std::string_view key) {
    const auto lines = linesOf(text);
    const auto span = findSection(text, lines, section);
    if (!span) return std::nullopt;
    for (size_t i = span->header + 1; i < span->endLine; ++i) {
        const auto entry = entryOf(text.substr(lines[i].begin, lines[i].end - lines[i].begin));
        if (!entry || !sameName(entry->first, key)) continue;
        std::string_view value = entry->second;
        // Quotes are stripped only when both ends carry the same quote character. 'x' gives x, but
        // 'x" stays as written, and a lone quote stays too.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return std::nullopt;
}

std::string withIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    const auto lines = linesOf(text);
    // Only the first line decides the line end. "a\r\nb\n" makes every added line end in "\r\n",
    // and text without any '\n' gets "\n".
    const size_t firstBreak = text.find('\n');
    const std::string_view lineEnd =
        (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') ? "\r\n" : "\n";
    // The key is written as the caller spelled it, with no spaces around '='. A replaced line
    // loses its old spacing and case.
    const std::string entry = std::string(key) + "=" + std::string(value);

    const auto span = findSection(text, lines, section);
    // If the section is missing it is appended, with a break added first when the text ends
    // mid-line. Empty text becomes "[S]\nkey=value\n".
    if (!span) {
        std::string out(text);
        if (!out.empty() && out.back() != '\n') out += lineEnd;
        out += "[" + std::string(section) + "]";
        out += lineEnd;
        out += entry;
        out += lineEnd;
        return out;
    }
    // The key's own line, else after the section's last entry (blank lines stay below it).
    size_t last = span->header;
    for (size_t i = span->header + 1; i < span->endLine; ++i) {
        const std::string_view line = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
        if (const auto e = entryOf(line); e && sameName(e->first, key)) {
            const size_t from = lines[i].begin;
            size_t to = lines[i].end;
            // Replacing only up to the '\r' keeps a CRLF line's own ending. The '\n' already lies
            // beyond end.
            if (to > from && text[to - 1] == '\r') --to;  // keep the line's own break
            return std::string(text.substr(0, from)) + entry + std::string(text.substr(to));
        }
        // Any non-blank line, comments included, moves the insertion point, so trailing blank
        // lines stay below the new entry.
        if (!trimmed(line).empty()) last = i;
    }
    // Example: in "[S]\na=1\n\n[T]", adding b puts b=… right after the a=1 line, above the blank
    // line. If the section's last line ends the text without a break, a break is added first.
    const Line& after = lines[last];
    std::string out(text.substr(0, after.next));
    if (after.next == after.end) out += lineEnd;  // the last line had no break
    out += entry;
    out += lineEnd;
    out += text.substr(after.next);
    return out;
}

// A file that exists but cannot be read gives nullopt, just like a missing key.
std::optional<std::string> readIniValue(const fs::path& path, std::string_view section, std::string_view key) {
    const auto text = readText(path);
    if (!text) return std::nullopt;
    return iniValue(*text, section, key);
}

bool writeIniValues(const fs::path& path, std::string_view section,
                    const std::vector<std::pair<std::string, std::string>>& values) {
    if (hasLineBreak(section)) {
        log::debugf("ini: a line break in the section name for %s", path.c_str());
        return false;
    }
    for (const auto& [key, value] : values) {
        if (hasLineBreak(key) || hasLineBreak(value)) {
            log::debugf("ini: a line break in %s for %s", key.c_str(), path.c_str());
            return false;
        }
    }
    // A file that exists but cannot be read is not replaced: its other entries would be lost.
    auto text = readText(path);
    if (!text) return false;
    // Each pair sees the text the previous one produced, so a key repeated in values ends up with
    // its last value.
    for (const auto& [key, value] : values) *text = withIniValue(*text, section, key, value);
    return writeFileAtomically(path, *text);
}

}  // namespace korvane::files
