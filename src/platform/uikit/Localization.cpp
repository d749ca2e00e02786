/*
 * Keeps one shared table of texts by key and language, fills it from CSV and tells UI components
 * when it changes. LoadCSV turns the header into language slots and the rows into dictionary
 * entries. SetLanguage and Reload load or select a language, then Broadcast walks the active UI
 * trees and calls OnLocalize. Lookups go through GetView, which falls back to the key itself.
 */
#include "platform/uikit/Localization.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/host/Resources.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/ILocalize.h"
#include "platform/uikit/UIRoot.h"

namespace uikit {

// Returning true replaces the built-in asset load. The function must then fill the dictionary,
// languages and index through the setters, as LoadLanguage stores only the language name
// afterwards.
std::function<bool(const std::string&, bool)> Localization::loadSeam;

namespace {

struct State {
    Localization::Dictionary dictionary;
    std::vector<std::string> languages;
    std::string language;
    // Slot of `language` in `languages`, and so in each entry's list of texts; -1 makes lookups
    // return the key.
    int index = -1;
    bool set = false;
};

State& Current() {
    static State state;
    return state;
}

using Row = std::vector<std::string>;

// One CSV record starting at `pos`; quoted cells may hold commas, doubled
// quotes and line breaks. Leaves `pos` after the record's line break.
Row ReadRecord(std::string_view text, size_t& pos) {
    // Starts with one empty cell, so an empty line gives a single empty cell, which Blank
    // recognises, and `a,,b` gives three cells.
    Row cells(1);
    bool quoted = false;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (quoted) {
            if (c != '"') {
                cells.back() += c;
            } else if (pos < text.size() && text[pos] == '"') {
                // A doubled quote stands for one: `"say ""hi"""` reads as `say "hi"`, the last
                // quote closing the cell.
                cells.back() += '"';
                ++pos;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            // Carriage returns outside quotes are dropped, so CRLF files read like LF ones; inside
            // quotes they are kept.
            cells.back() += c;
        }
    }
    return cells;
}

std::vector<Row> ReadRecords(std::string_view text) {
    // A UTF-8 byte order mark would otherwise stick to the first header cell and make the "KEY"
    // check fail.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Row> rows;
    size_t pos = 0;
    while (pos < text.size()) rows.push_back(ReadRecord(text, pos));
    return rows;
}

bool Blank(const Row& row) {
    return row.size() == 1 && row[0].empty();
}

int IndexOf(const std::vector<std::string>& languages, const std::string& language) {
    const auto it = std::find(languages.begin(), languages.end(), language);
    return it == languages.end() ? -1 : static_cast<int>(it - languages.begin());
}

void Select(const std::string& language) {
    auto& s = Current();
    s.language = language;
    s.index = IndexOf(s.languages, language);
}

// The shared pointer keeps the component alive until its turn in Broadcast, even if an earlier
// OnLocalize removes it; `localize` points into that same object.
struct Target {
    std::shared_ptr<host::Component> component;
    ILocalize* localize;
};

// A cast that fails walks the component's whole class tree, and most
// components of a UI tree are not localisable: each type's answer is kept.
ILocalize* AsLocalize(host::Component& component) {
    // A tree holds a few dozen component types at most: a short list beats a hash.
    static std::vector<std::pair<const std::type_info*, bool>> localizable;
    // typeid of a reference to a polymorphic object gives its dynamic type, so each concrete class
    // has its own answer.
    const auto* type = &typeid(component);
    auto it =
        std::find_if(localizable.begin(), localizable.end(), [&](const auto& t) { return t.first == type; });
    if (it == localizable.end()) {
        localizable.emplace_back(type, dynamic_cast<ILocalize*>(&component) != nullptr);
        it = localizable.end() - 1;
    }
    // Only the yes or no is kept, as the interface pointer differs per object; the cast is
    // repeated just for types that pass.
    return it->second ? dynamic_cast<ILocalize*>(&component) : nullptr;
}

// The localisable components of the active objects of a subtree.
void Collect(const host::SceneObject& object, std::vector<Target>& out) {
    // Returning here also skips the children, so an inactive object hides its whole subtree.
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    for (const auto& component : object.Components())
        if (!component->IsDestroyed())
            if (auto* localize = AsLocalize(*component)) out.push_back({component, localize});
    for (const auto& child : object.transform().Children()) Collect(*child, out);
}

// A root nested in another root's subtree is reached through that one, and
// must not hear an announcement twice.
bool UnderAnotherRoot(const host::SceneObject& object, const std::vector<UIRoot*>& roots) {
    // Starts at the parent, so a root does not count as being under itself.
    for (const auto* parent = object.transform().Parent(); parent; parent = parent->transform().Parent())
        for (const auto* root : roots)
            if (root->Object() == parent) return true;
    return false;
}

// The announcement before this one reached about as many components.
size_t& LastBroadcastSize() {
    static size_t size = 0;
    return size;
}

}  // namespace

const Localization::Dictionary& Localization::dictionary() {
    return Current().dictionary;
}

void Localization::SetDictionary(Dictionary dictionary) {
    Current().dictionary = std::move(dictionary);
}

const std::vector<std::string>& Localization::knownLanguages() {
    return Current().languages;
}

// The index is not looked up again here; after a change of order the caller sets it with
// SetLanguageIndex.
void Localization::SetKnownLanguages(std::vector<std::string> languages) {
    Current().languages = std::move(languages);
}

int Localization::languageIndex() {
    return Current().index;
}

void Localization::SetLanguageIndex(int index) {
    Current().index = index;
}

bool Localization::localizationHasBeenSet() {
    return Current().set;
}

void Localization::SetLocalizationHasBeenSet(bool set) {
    Current().set = set;
}

const std::string& Localization::language() {
    return Current().language;
}

// With header `KEY,en,de`, the row `HELLO,Hi,Hallo` stores {Hi, Hallo} under HELLO. Merging a file
// headed `KEY,de,fr` then reuses slot 1 for de and appends fr as slot 2, leaving the en text
// alone.
void Localization::LoadCSV(std::string_view text, bool merge) {
    const auto rows = ReadRecords(text);
    if (rows.empty() || rows[0].empty() || rows[0][0] != "KEY")
        throw std::runtime_error("Localization: row 1 (the header) has no \"KEY\" column");
    const Row& header = rows[0];
    auto& s = Current();
    // Built aside so that a bad row leaves the dictionary whole.
    std::vector<std::string> languages = merge ? s.languages : std::vector<std::string>{};
    // Maps each CSV column to its language slot; entry 0 belongs to the key column and is not
    // used.
    std::vector<size_t> column(header.size(), 0);
    for (size_t c = 1; c < header.size(); ++c) {
        int at = IndexOf(languages, header[c]);
        if (at < 0) {
            at = static_cast<int>(languages.size());
            languages.push_back(header[c]);
        }
        column[c] = static_cast<size_t>(at);
    }
    Dictionary dictionary = merge ? s.dictionary : Dictionary{};
    for (size_t r = 1; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (Blank(row)) continue;
        // Longer rows have cells with no language and are refused. Shorter ones are allowed: their
        // absent cells keep the merged text, or stay empty. The number reported counts records,
        // not text lines, as quoted cells may span several.
        if (row.size() > header.size())
            throw std::runtime_error("Localization: row " + std::to_string(r + 1) + " has " +
                                     std::to_string(row.size()) + " cells, the header " +
                                     std::to_string(header.size()));
        if (row[0].empty()) continue;
        auto& texts = dictionary[row[0]];
        // Only grows the list, so merged texts survive and new languages start empty. Keys absent
        // from a merged file keep their shorter lists, which GetView's size check covers.
        texts.resize(std::max(texts.size(), languages.size()));
        for (size_t c = 1; c < row.size(); ++c) texts[column[c]] = row[c];
    }
    s.dictionary = std::move(dictionary);
    s.languages = std::move(languages);
    s.set = true;
    // The language list may have changed, so the current language's slot is looked up again.
    s.index = IndexOf(s.languages, s.language);
}

void Localization::LoadLanguage(const std::string& language, bool merge) {
    if (language.empty()) throw std::invalid_argument("Localization: empty language name");
    if (loadSeam && loadSeam(language, merge)) {
        Current().language = language;
        return;
    }
    auto* hostPtr = host::Host::CurrentOrNull();
    auto asset = hostPtr ? hostPtr->BuiltIn().Load<host::TextAsset>("Localization") : nullptr;
    if (asset) LoadCSV(asset->Text(), merge);
    // Comes after the load, because the slot is looked up in the new list. It runs without an
    // asset too; an unlisted language gets index -1.
    Select(language);
}

void Localization::SetLanguage(const std::string& language) {
    if (language.empty()) throw std::invalid_argument("Localization: empty language name");
    auto& s = Current();
    // Choosing the current language again announces nothing; Reload does so regardless.
    if (s.language == language) return;
    // A listed language only moves the index, which keeps merged texts. Loading replaces the
    // dictionary when an asset is found, and with a seam set each change goes through it.
    if (!s.set || IndexOf(s.languages, language) < 0 || loadSeam)
        LoadLanguage(language, false);
    else
        Select(language);
    Broadcast();
}

void Localization::Reload() {
    if (!Current().language.empty()) LoadLanguage(Current().language, false);
    Broadcast();
}

std::string Localization::Get(const std::string& key) {
    return std::string(GetView(key));
}

// The view points into the dictionary or into `key` itself, so it must not outlive a temporary key
// or a reload. An empty stored text is returned as empty, not replaced by the key.
std::string_view Localization::GetView(const std::string& key) {
    const auto& s = Current();
    const auto it = s.dictionary.find(key);
    if (it == s.dictionary.end() || s.index < 0 || static_cast<size_t>(s.index) >= it->second.size())
        return key;
    return it->second[static_cast<size_t>(s.index)];
}

bool Localization::Exists(const std::string& key) {
    return Current().dictionary.count(key) != 0;
}

void Localization::Broadcast() {
    // Collected first: a component may change the tree while it localises.
    std::vector<Target> targets;
    targets.reserve(LastBroadcastSize());
    const auto& roots = UIRoot::List();
    for (auto* root : roots) {
        const auto* object = root->Object();
        if (object && object->ActiveInHierarchy() && !UnderAnotherRoot(*object, roots))
            Collect(*object, targets);
    }
    LastBroadcastSize() = targets.size();
    for (const auto& target : targets) {
        // Checked at each turn, since an earlier OnLocalize may have disabled or destroyed this
        // component.
        if (!target.component->Enabled() || target.component->IsDestroyed()) continue;
        target.localize->OnLocalize();
    }
}

void Localization::Reset() {
    Current() = State{};
    // The seam lies outside State, so it is cleared separately.
    loadSeam = nullptr;
}

}  // namespace uikit
