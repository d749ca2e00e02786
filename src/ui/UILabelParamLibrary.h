#pragma once
#include <map>
#include <memory>
#include <string>

#include "ui/UILabelParamLanguageConfig.h"

namespace FrameWork {

// The label parameters of the common table (id 0) and of the language that
// was current when the library first loaded, kept for the whole process.
// A later language change loads nothing: only Load or Reset read the
// tables again. Main thread only.
class UILabelParamLibrary {
public:
    static constexpr const char* DataFileName = "uilabelparam";
    static constexpr int CommonLanguageID = 0;

    // Made and loaded on first use.
    static UILabelParamLibrary& Instance();
    // Forgets the library, so the next use makes and loads a new one; for a
    // fresh host.
    static void DropInstance();

    // "uilabelparam-<id>" (id -1 gives "uilabelparam--1").
    static std::string TableName(int languageID);

    // Empties the map, then loads the common table and the current
    // language's. A table that fails is logged once naming it and ends the
    // load there: what was stored before stays, and the failure does not
    // reach the caller.
    void Load();
    void Reset() { Load(); }

    // The parameter of that language's table; null when the language was
    // not loaded or lacks the name. No fall-back to the common table.
    std::shared_ptr<UILabelParam> GetParam(int languageID, const std::string& paramName) const;

    std::map<int, std::shared_ptr<UILabelParamLanguageConfig>> mLocalizeParamMap;

private:
    // False (logged) when the table failed.
    bool LoadLanguage(int languageID);

    static std::unique_ptr<UILabelParamLibrary> mInstance;
};

}  // namespace FrameWork
