#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/json.h"

namespace zibble {

// A key-value file in sections with typed values (the profile "profile.cfg").
//
// Text form, one entry a line; every value is JSON, so it keeps its kind
// (text, whole or real number, boolean, array, object):
//
//   [account]
//   player_id="p-123"
//   [best]
//   endless=240
//   [cache]
//   me={"invites":true}
//
// Several writers share such a file, each by loading it whole, changing its
// own keys and saving it whole, so nobody's keys are lost. Reading is
// forgiving so that a damaged line never costs the rest: a line whose value
// is not valid JSON is kept as it stands and written back unchanged (reading
// it answers nothing), a line without "=" is dropped, a repeated key keeps
// the last value, and keys before any section header belong to the section "".
// Saving goes through a temporary file and a rename, so the file on disk is
// always either the old or the new whole file.
class ConfigFile {
  public:
    // Reads the file; false (and an empty document) when it cannot be read.
    bool load(const std::string& path);
    void parse(std::string_view text);
    // Writes the whole document; false when the file could not be written
    // (the previous file is then untouched). `mode` is the file's permission
    // bits (0600: the owner only).
    bool save(const std::string& path, unsigned mode = 0644) const;
    std::string to_text() const;
    void clear() { sections_.clear(); }

    bool has_section(std::string_view section) const;
    bool has_key(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // The stored value; null when missing or when the line could not be read.
    const Json* get(std::string_view section, std::string_view key) const;
    Json get_value(std::string_view section, std::string_view key, Json fallback = {}) const;
    // Typed reads: the value converted to the kind (see json_to_int and the
    // others), or the fallback when missing or not convertible.
    std::string get_string(std::string_view section, std::string_view key,
                           std::string_view fallback = "") const;
    int64_t get_int(std::string_view section, std::string_view key, int64_t fallback = 0) const;
    double get_number(std::string_view section, std::string_view key, double fallback = 0.0) const;
    bool get_bool(std::string_view section, std::string_view key, bool fallback = false) const;
    // An array or object; an empty one of that kind for anything else.
    Json get_array(std::string_view section, std::string_view key) const;
    Json get_object(std::string_view section, std::string_view key) const;

    // False (and nothing stored) for a name that the text form cannot hold:
    // an empty key, a line break, "=" in a key, "]" in a section, or a name
    // with surrounding spaces.
    bool set_value(std::string_view section, std::string_view key, Json value);
    void erase_key(std::string_view section, std::string_view key);
    void erase_section(std::string_view section);

    static bool valid_section_name(std::string_view section);
    static bool valid_key_name(std::string_view key);

  private:
    struct Entry {
        std::string key;
        Json value;
        std::optional<std::string> raw;  // a value text that is not JSON, kept as it was
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* find_section(std::string_view name);
    const Section* find_section(std::string_view name) const;
    const Entry* find_entry(std::string_view section, std::string_view key) const;
    Entry& entry_for(std::string_view section, std::string_view key);

    std::vector<Section> sections_;
};

}  // namespace zibble
