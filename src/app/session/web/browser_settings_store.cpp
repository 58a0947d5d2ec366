/*
 * Loads and saves the options as one text under a single localStorage key. The two JavaScript
 * functions turn a storage exception into a null or 0 result, which the C++ side handles as
 * nothing stored or as a failed write.
 */
#include "app/session/web/browser_settings_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.h"

namespace astral {
namespace {

// The stored text (malloc'd), or null when there is none or the browser refuses storage.
EM_JS(char*, read_browser_storage, (const char* key), {
    try {
        const text = localStorage.getItem(UTF8ToString(key));
        if (text === null) return 0;
        // lengthBytesUTF8 leaves out the closing zero that stringToUTF8 writes, hence the extra
        // byte.
        const size = lengthBytesUTF8(text) + 1;
        const memory = _malloc(size);
        stringToUTF8(text, memory, size);
        return memory;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, write_browser_storage, (const char* key, const char* text), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

void BrowserSettingsStore::load(Log& log) {
    // Cleared first, so that both early returns below leave no earlier values behind.
    replace({});
    std::unique_ptr<char, decltype(&std::free)> text(read_browser_storage(key_.c_str()), &std::free);
    if (!text) return;
    int bad_line = 0;
    std::optional<Values> values = parse(text.get(), bad_line);
    if (!values) {
        log.warning("The options kept in the browser are damaged at line " + std::to_string(bad_line) +
                    "; using the default options.");
        return;
    }
    replace(std::move(*values));
}

bool BrowserSettingsStore::write(Log& log) {
    // The formatted text is a temporary that lives until this call returns, which is long enough
    // because setItem is synchronous.
    if (write_browser_storage(key_.c_str(), format(values()).c_str())) return true;
    log.warning("The browser keeps no options here (its storage is off); they last until the page closes.");
    return false;
}

}  // namespace astral
