#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Component.h"

namespace uikit {
class UILabel;
}

namespace FrameWork {

class Table;

// A style name of the authoring table with its colour.
struct StyleInfoData {
    std::string StyleName;
    int Color = 0;
};

// A label whose look other labels copy while a window is authored. The
// running game never calls it; the authoring tools fill the statics.
class UILableTemplate : public host::Component {
public:
    static std::map<std::string, std::weak_ptr<UILableTemplate>> mTemplateMap;
    static std::vector<std::string> mTemplateNames;
    static std::shared_ptr<Table> mDataTabel;
    static std::vector<StyleInfoData> mStyleInfos;
    static std::string mTemplateFolder;
    static std::vector<std::string> mTemplateFolders;
    static std::vector<std::string> mUIPrefabFolders;

    static const std::vector<std::string>& TemplateNames() { return mTemplateNames; }

    // Reads the table "txtstyle" through the table loader unless it is held.
    static void LoadData();
    static std::shared_ptr<UILableTemplate> GetTemplate(const std::string& name);
    // The first registered name of that template, "" when none.
    static std::string GetDicKeyByValue(const UILableTemplate* tmpl);
    // Copies the sixteen look values: bitmap font, TrueType font, font
    // size, font style, gradient flag, top and bottom, effect style, colour
    // and distance, spacing X and Y, float-spacing flag, float spacing X and
    // Y, colour.
    static void ReplaceStyle(const uikit::UILabel& src, uikit::UILabel& target);
    // This template's own label onto `target`; nothing without a label.
    void Replace(uikit::UILabel& target) const;
    std::shared_ptr<uikit::UILabel> Label() const;
};

}  // namespace FrameWork
