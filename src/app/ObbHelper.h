#pragma once
#include <array>

#include "app/SystemLanguage.h"

namespace Lumara {

// The store build's expansion-archive checks and the tips' language.
class ObbHelper {
public:
    // The languages with tip texts.
    static constexpr std::array<SystemLanguage, 13> SupportLanauge{SystemLanguage::ChineseSimplified,
                                                                   SystemLanguage::ChineseTraditional,
                                                                   SystemLanguage::French,
                                                                   SystemLanguage::German,
                                                                   SystemLanguage::Spanish,
                                                                   SystemLanguage::Japanese,
                                                                   SystemLanguage::Korean,
                                                                   SystemLanguage::Russian,
                                                                   SystemLanguage::Portuguese,
                                                                   SystemLanguage::Turkish,
                                                                   SystemLanguage::Italian,
                                                                   SystemLanguage::Indonesian,
                                                                   SystemLanguage::ChineseTraditional};

    // Whether the activity can read the expansion archive.
    static bool CheckObbPermision();
    // Chinese and ChineseSimplified give ChineseSimplified, a supported
    // language itself, any other English.
    static SystemLanguage GetDefulatLanguage();
    static bool ContainLanagua(SystemLanguage language);
};

}  // namespace Lumara
