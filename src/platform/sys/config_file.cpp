/*
 * Keeps a sectioned key-value document in memory as ordered vectors and converts it from and to
 * text. parse() splits the lines and places each entry through entry_for(), which set_value() uses
 * too, so a key is not doubled within its section. Reads go through find_entry() and get(), and
 * the typed getters add a conversion and a fallback. An entry holds either a JSON value or the raw
 * text of one that did not parse, and to_text() writes whichever is there. Changes stay in memory
 * until save().
 */
#include "platform/sys/config_file.h"

#include <algorithm>

#include "platform/sys/files.h"

namespace zibble {
namespace {

std::string_view trim(std::string_view s) {
    // Carriage returns count as blanks here, so a file with CRLF line ends reads like one with LF.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool has_line_break(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

}  // namespace

bool ConfigFile::valid_section_name(std::string_view s) {
    // An empty name passes, as it stands for the keys before any header. A "]" would end the
    // header early when the text is read back.
    return !has_line_break(s) && s.find(']') == std::string_view::npos && trim(s) == s;
}

bool ConfigFile::valid_key_name(std::string_view k) {
    // A leading "[" would read back as a header, and ";" or "#" as a comment line, so such a key
    // would be lost on the next load.
    return !k.empty() && !has_line_break(k) && k.find('=') == std::string_view::npos &&
           trim(k) == k && k.front() != '[' && k.front() != ';' && k.front() != '#';
}

bool ConfigFile::load(const std::string& path) {
    clear();
    auto text = read_file(path);
    if (!text) return false;
    parse(*text);
    return true;
}

void ConfigFile::parse(std::string_view text) {
    clear();
    std::string section;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        // With no newline left the rest becomes empty, which ends the loop after this last line.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            section = std::string(trim(line.substr(1, close - 1)));
            // A repeated header continues the section already there. A header without keys is
            // stored as well, so it survives a save.
            if (!find_section(section)) sections_.push_back(Section{section, {}});
            continue;
        }
        // Splits at the first "=", so the value may hold more of them: me={"q":"a=b"} gives the
        // key me and the value {"q":"a=b"}.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (!valid_key_name(key)) continue;
        Entry& e = entry_for(section, key);
        if (auto j = parse_json(value)) {
            e.value = std::move(*j);
            // An earlier line with the same key may have left raw text here, and get() answers
            // null while raw is set, so it must be cleared for the new value to be seen.
            e.raw.reset();
        } else {
            // The last line wins even when it is not JSON: x=1 followed by x=oops leaves the raw
            // text oops and no readable value.
            e.value = Json();
            e.raw = std::string(value);
        }
    }
}

std::string ConfigFile::to_text() const {
    std::string out;
    // Keys of the unnamed section come first, before any header.
    auto write_entries = [&](const Section& s) {
        for (const Entry& e : s.entries) {
            out += e.key;
            out += '=';
            out += e.raw ? *e.raw : to_json_text(e.value);
            out += '\n';
        }
    };
    if (const Section* unnamed = find_section("")) write_entries(*unnamed);
    for (const Section& s : sections_) {
        if (s.name.empty()) continue;
        // A blank line parts the sections, but none is put at the top when there are no unnamed
        // keys.
        if (!out.empty()) out += '\n';
        out += '[';
        out += s.name;
        out += "]\n";
        write_entries(s);
    }
    return out;
}

bool ConfigFile::save(const std::string& path, unsigned mode) const {
    return write_file_atomic(path, to_text(), mode);
}

// The pointer leads into sections_, so adding or erasing a section can make it invalid.
ConfigFile::Section* ConfigFile::find_section(std::string_view name) {
    for (Section& s : sections_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

const ConfigFile::Section* ConfigFile::find_section(std::string_view name) const {
    for (const Section& s : sections_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

const ConfigFile::Entry* ConfigFile::find_entry(std::string_view section,
                                                std::string_view key) const {
    const Section* s = find_section(section);
    if (!s) return nullptr;
    for (const Entry& e : s->entries) {
        if (e.key == key) return &e;
    }
    return nullptr;
}

// Finds the entry or makes it, along with its section if need be. A new entry starts as an empty
// Json with no raw text, for the caller to fill in. The reference must be used before anything
// else is added or erased, since the vectors may move their elements.
ConfigFile::Entry& ConfigFile::entry_for(std::string_view section, std::string_view key) {
    Section* s = find_section(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (e.key == key) return e;
    }
    s->entries.push_back(Entry{std::string(key), Json(), std::nullopt});
    return s->entries.back();
}

bool ConfigFile::has_section(std::string_view section) const {
    return find_section(section) != nullptr;
}

bool ConfigFile::has_key(std::string_view section, std::string_view key) const {
    return find_entry(section, key) != nullptr;
}

std::vector<std::string> ConfigFile::sections() const {
    std::vector<std::string> out;
    for (const Section& s : sections_)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> ConfigFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = find_section(section)) {
        for (const Entry& e : s->entries)
            out.push_back(e.key);
    }
    return out;
}

// For an entry kept as raw text has_key() is true while this answers null. The pointer leads into
// the document and must not be held across a change to it.
const Json* ConfigFile::get(std::string_view section, std::string_view key) const {
    const Entry* e = find_entry(section, key);
    return e && !e->raw ? &e->value : nullptr;
}

Json ConfigFile::get_value(std::string_view section, std::string_view key, Json fallback) const {
    const Json* v = get(section, key);
    // A stored JSON null is a value like the others, so it is returned in place of the fallback.
    return v ? *v : fallback;
}

std::string ConfigFile::get_string(std::string_view section, std::string_view key,
                                   std::string_view fallback) const {
    const Json* v = get(section, key);
    // A missing entry and a value that json_to_string() cannot convert both end as an empty
    // optional, so one test covers both.
    auto s = v ? json_to_string(*v) : std::nullopt;
    return s ? *s : std::string(fallback);
}

int64_t ConfigFile::get_int(std::string_view section, std::string_view key,
                            int64_t fallback) const {
    const Json* v = get(section, key);
    return v ? json_to_int(*v).value_or(fallback) : fallback;
}

double ConfigFile::get_number(std::string_view section, std::string_view key,
                              double fallback) const {
    const Json* v = get(section, key);
    return v ? json_to_number(*v).value_or(fallback) : fallback;
}

bool ConfigFile::get_bool(std::string_view section, std::string_view key, bool fallback) const {
    const Json* v = get(section, key);
    return v ? json_to_bool(*v).value_or(fallback) : fallback;
}

Json ConfigFile::get_array(std::string_view section, std::string_view key) const {
    const Json* v = get(section, key);
    // The result is a copy; editing it leaves the document alone until it is handed back through
    // set_value().
    return v && v->is_array() ? *v : Json::array();
}

Json ConfigFile::get_object(std::string_view section, std::string_view key) const {
    const Json* v = get(section, key);
    return v && v->is_object() ? *v : Json::object();
}

bool ConfigFile::set_value(std::string_view section, std::string_view key, Json value) {
    // Both names are checked before entry_for() runs, so a refused call does not leave an empty
    // section behind.
    if (!valid_section_name(section) || !valid_key_name(key)) return false;
    Entry& e = entry_for(section, key);
    e.value = std::move(value);
    // Without this, to_text() would go on writing the old unparsed text instead of the new value.
    e.raw.reset();
    return true;
}

void ConfigFile::erase_key(std::string_view section, std::string_view key) {
    if (Section* s = find_section(section)) {
        // The section stays even when its last key goes, so its header is still written.
        std::erase_if(s->entries, [&](const Entry& e) { return e.key == key; });
    }
}

void ConfigFile::erase_section(std::string_view section) {
    // The name "" removes the keys that stand before any header.
    std::erase_if(sections_, [&](const Section& s) { return s.name == section; });
}

}  // namespace zibble
